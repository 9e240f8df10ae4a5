// The preset browser of a pane as a person sees it: the presets of its
// folder in a list (a click loads one, the current one is marked), "Reset"
// back to the state before browsing, and "Save..." under a typed name.
#pragma once

#include "PresetBrowser.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace stavio {

// [main thread] all methods.
class PresetBrowserWidget : public QWidget {
    Q_OBJECT  // so that findChild and qobject_cast tell it from other widgets
public:
    PresetBrowserWidget(PresetBrowser* browser, QWidget* parent = nullptr);

    // Reads the folder again and marks the current preset.
    void refresh();
    // What the buttons do, after the name was asked for.
    bool pick(const QString& name);
    bool reset();
    bool saveAs(const QString& name);

    QListWidget* presetList() const { return list; }
    QString statusText() const;

private:
    void askAndSave();
    void report(bool ok, const std::string& error);

    IPtr<PresetBrowser> browser;
    QListWidget* list;
    QPushButton* resetButton;
    QPushButton* saveButton;
    QLabel* status;
};

} // namespace stavio
