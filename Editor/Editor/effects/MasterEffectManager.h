// Keeps at most one reverb editor window open. Owned by the document
// (SetupData); driven by the master strip's effect button, the page
// manager and the main window.
#pragma once

#include <QObject>
#include <QPointer>

class EffectWindow;
class QWidget;
class SetupData;

// [main thread] all methods.
class MasterEffectManager : public QObject {
    Q_OBJECT
public:
    explicit MasterEffectManager(SetupData* doc);
    // Deletes the window if it is still open.
    ~MasterEffectManager() override;

    MasterEffectManager(const MasterEffectManager&) = delete;
    MasterEffectManager& operator=(const MasterEffectManager&) = delete;

    // The open reverb window; null when none.
    EffectWindow* window() const;

    // state 2 shows the window, made for the reverb type the memory holds
    // when there is none; any other state closes it.
    void masterEffectEditOnOff(int strip, int state);
    void showEffect() const;
    void hideEffect() const;
    // Deletes the window at once.
    void closeEffect();
    // Lets the window close through the event loop.
    void postCloseEffect() const;

signals:
    // The master strip's reverb button is strip 30.
    void effectEditValueChanged(int strip, int state);

public slots:
    void slotMasterEffectStateChanged(int strip, int state);

private:
    SetupData* doc_;
    QPointer<EffectWindow> window_;
    QPointer<QWidget> reference_;
};
