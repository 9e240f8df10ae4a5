// The application's single top-level window: frameless, grey, holding the
// page manager. It registers the plug-in bundles, owns the low side of the
// device hand-over, makes the application's fonts, keeps its position in the
// preferences and reads and writes the envelope of the settings file.
#pragma once

#include "AppEvents.h"

#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QMutex>
#include <QPointer>
#include <QRgb>
#include <QString>

class AreaManager;
class CMySwitchHandler;
class CXJSwitcherLow;
class PluginManager;
class QMessageBox;
class QTimer;

namespace NS_MainWindow {
inline constexpr char EDITOR_ICON[] = ":/images/zq640_icon_128.png";
inline constexpr char CURSOR_IMAGE[] = ":/images/arrow_mac.png";
}  // namespace NS_MainWindow

// [main thread] all methods except switcherCallback (hand-over thread; posts
// only).
class MainWindow : public QFrame {
    Q_OBJECT
public:
    // Hand-over events posted to the window.
    static constexpr QEvent::Type kDeviceGranted = NS_AppEvents::kDeviceGranted;
    static constexpr QEvent::Type kDeviceTaken = NS_AppEvents::kDeviceTaken;
    static constexpr QEvent::Type kDeviceNotGranted = NS_AppEvents::kDeviceNotGranted;

    // The fonts of every page and control, made by the first window.
    // (the same objects as NS_AppFonts', which the lower folders use).
    static QFont& FONT_KORVANE_EBM7_BOLD;
    static QFont& FONT_KORVANE_EBM7_REG;
    static QFont& FONT_KORVANE_EBM8_EXP;
    static QFont& FONT_KORVANE_EBM8_REG;
    static QFont& FONT_KORVANE_EBM10_BOLD;
    static constexpr QRgb BACK_COLOR = 0xFF535353;

    MainWindow();
    // Saves the position, stops the hand-over (giving the device back) and
    // drops the plug-in registrations.
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Keeps the start scene file, reads the settings file and posts
    // kDeviceNotGranted: until the hand-over grants the device the window
    // behaves as if it had lost it. Always true.
    bool init(const QString& startFile);

    // [hand-over thread] Posts kDeviceGranted (phase 2) or kDeviceTaken
    // (phase 3) to `window`; anything else does nothing.
    static void switcherCallback(long phase, void* window);

    // Reads the settings file into the page manager; a missing file leaves
    // its defaults, and so does one not read whole (which is then a start
    // problem: said, and never written over).
    void loadSetting();
    // Writes the settings file; false (the old file kept) when that fails,
    // with the reason in `reason`, or when the start failed (nothing is
    // written then, and `reason` stays empty).
    bool saveSetting(QString* reason = nullptr);

    // Closes without writing the settings file (the page manager's close).
    virtual void closeMain();
    // Gives the contents `size`, keeping the position.
    virtual void resizeFrame(const QSize& size);
    // Moves by `offset`.
    virtual void moveFrame(const QPoint& offset);

    AreaManager* areaManager() const { return areaManager_; }
    const QString& startFile() const { return startFile_; }
    CXJSwitcherLow* switcher() const { return switcher_; }
    bool isDeviceLost() const { return deviceLost_; }

    // Makes the five application fonts with `widget`.
    static void createFont(QWidget* widget);

public slots:
    // Opens a scene file through the page manager, once the device has
    // first answered.
    void slotLoadScene(const QString& path);
    // Tells the user, once per period without the device, that another
    // program holds it.
    void showCannotUseMsg();
    // Tells the user what failed at the start (the library, the settings
    // file) and that nothing of it is written; does not wait for an answer.
    void showStartProblem();

protected:
    // The hand-over events: the port opens on kDeviceGranted and closes on
    // kDeviceTaken and kDeviceNotGranted.
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Moves to the stored position when it lies on a screen.
    void restorePosition();
    // Saves the settings at the close; when that fails, asks whether to
    // try again or close without them, as often as the person retries.
    // Not when a signal asked for the quit: nobody may be there to answer.
    void saveAtClose();

    PluginManager* pluginManager_;
    QMessageBox* cannotUseMsg_ = nullptr;
    // Runs from a loss of the device until it comes back or the message shows.
    QTimer* cannotUseTimer_;
    CXJSwitcherLow* switcher_;
    CMySwitchHandler* switchHandler_ = nullptr;
    bool deviceLost_ = false;
    // The message was shown for this hold of another program; it is told
    // again only once the device has come back to us while plugged in (the
    // other program lets go while the device is unplugged and takes it again
    // when it is back: that is the same hold to the user).
    bool cannotUseSaid_ = false;
    QMutex mutex_;
    bool saveOnClose_ = true;
    // What failed at the start: the library (bound to nothing) or the
    // settings file (not read whole). When set, no stored file is written:
    // neither the settings file nor the window's place.
    QString startProblem_;
    QPointer<QMessageBox> startProblemBox_;
    // The box asking about a failed save at the close, while it is open.
    QPointer<QMessageBox> saveFailedBox_;
    AreaManager* areaManager_ = nullptr;
    QString startFile_;
};
