// The preset browser of a pane as a person sees it: the presets of its
// folder and those it takes from others in a list (a click loads one, the
// current one is marked), "Reset" back to the state before browsing,
// "Save..." under a typed name, and "Load..." (Ctrl+O) of any preset file
// through a file dialog that starts in the last folder loaded from.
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
    bool load(const QString& file);

    QListWidget* presetList() const { return list; }
    QString statusText() const;

private:
    void askAndSave();
    void askAndLoad();
    void report(bool ok, const std::string& error);

    IPtr<PresetBrowser> browser;
    QListWidget* list;
    QPushButton* resetButton;
    QPushButton* saveButton;
    QPushButton* loadButton;
    QLabel* status;
};

} // namespace stavio
