// The page manager: the main window's central widget. It makes the
// document, builds the tool area, the meter, mixer, scroll-bar and
// DAW/master areas, creates the setup and about pages on demand, switches
// the views and sizes the main window for each view and strip count.
//
// It owns the application's connection to the device: it opens the port and
// sends the start-up commands, closes it, covers the pages with a mask
// while no device is connected or the device cannot be used, and follows
// the device status that its status observer posts. It also opens scene
// files dropped on the window or named at start, and hands its part of the
// application state to the settings file.
#pragma once

#include "AppConstants.h"
#include "SceneDropTarget.h"

#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AboutView;
class DawMasterArea;
class IModelService;
class IUnknown;
class MainWindow;
class MaskWidget;
class MeterArea;
class MixerArea;
class QDialog;
class QDropEvent;
class QXmlStreamReader;
class QXmlStreamWriter;
class ScrollArea;
class ScrollBarArea;
class SetupData;
class SetupView;
class StatusObserver;
class ToolArea;

typedef quint32 UINT32;

namespace NS_AreaManager {
inline constexpr char SCENE_FILE_EXTENSION[] = ".ZQ640";
inline constexpr int kStripWidth = 51;
// The application's identification, sent when the port opens: 12
// characters and the closing zero.
inline constexpr char STR_EDITOR_IDENTIFICATION[] = "EDITOR\n" MIXDECK_VERSION;
inline constexpr char STR_DEVICE_NAME[] = "ZQ640";
inline constexpr char STR_NO_DEVICE[] = "No device found.";
// A failed open is reported after this delay.
inline constexpr int kShowDisableDelayMs = 100;
// A failed open is tried again this often, this far apart, before it is
// reported: the program that had the device may not have let the port go
// yet (one that was killed gives up the hand-over before its port).
inline constexpr int kOpenRetries = 20;
inline constexpr int kOpenRetryDelayMs = 100;
// Whole strips in `pixels` of scrolling; 26 pixels or more of a strip
// round up.
int amountOfScrollToPosition(int pixels);
// The sample-rate index of a rate in Hz: 44100 -> 0, 48000 -> 1,
// 88200 -> 2, any other -> 3.
int sampleRateIndex(unsigned int hz);
// [main thread] What greets the device once the port is open: the monitor
// matrix mode, the identification, and requests for all data and versions.
void sendOpenCommands(IModelService* service);
}  // namespace NS_AreaManager

// [main thread] all methods.
class AreaManager : public QWidget, public SceneDropTarget {
    Q_OBJECT
public:
    // Binds the parameter memory registered with the plug-in service.
    explicit AreaManager(MainWindow* window);
    // Binds a memory the caller made (tests); the caller keeps its reference.
    AreaManager(MainWindow* window, IUnknown* memory);
    ~AreaManager() override;

    AreaManager(const AreaManager&) = delete;
    AreaManager& operator=(const AreaManager&) = delete;

    void setupUi();
    // 0 mixer, 1 meter, 2 setup, 3 about; other values do nothing.
    void updateView(int viewType);
    void setMixerView();
    void setMeterView();
    void setSetupView();
    void setAboutView();

    // Opens the device port and sends the identification and start
    // commands, the output mix and the meter start. false in debug mode,
    // without a memory, when the port is open already, or when it cannot
    // be opened (then the grey mask and a warning follow).
    bool openAsyncPort();
    // Covers the pages (grey unless the no-device cover is up) and closes
    // the port; whether the port was open and closed.
    bool closeAsyncPort();

    // Shows or removes the cover: the "No device found." one or the plain
    // grey one. Nothing in debug mode.
    void setModal(bool show, bool noDevice);
    // A cover exists and it is the no-device one.
    bool isNoDevice() const;
    // Whether the device is plugged in, as its last presence report said
    // (true before the first).
    bool isDevicePresent() const { return devicePresent_; }
    MaskWidget* mask() const { return mask_; }
    // The device's rate as an index (GetSampleRate); the document's own
    // index when the rate cannot be read.
    int sampleRate() const;

    // Opens a scene file; warns "Invalid file." for a missing file or one
    // without the scene extension. An empty path does nothing.
    void loadSceneFile(const QString& path) override;
    // A scene file the desktop or the command line hands over: until the
    // device has first answered it waits, and opens after the start file,
    // so that its current data reaches the device and is not overwritten by
    // the device's memory. A name that is no scene file warns at once.
    void loadSceneFileWhenAnswered(const QString& path);
    // The local scene file a drop carries, or an empty string.
    QString checkDropFile(QDropEvent* event) const override;

    void loadSettingData(QXmlStreamReader& reader);
    void saveSettingData(QXmlStreamWriter& writer);

    void closeSceneStoreDlg();
    void closeImportSceneDlg();
    // Posts a close to every open effect window; they close on the GUI
    // thread's next turn.
    void postCloseEffects();
    // Posts a close to the dialog unless a dialog of its own (a file
    // dialog) is open on top of it.
    static void closeSceneDlg(QDialog* dialog);

    SetupData* doc() const { return doc_; }
    ToolArea* toolArea() const { return toolArea_; }
    MeterArea* meterArea() const { return meterArea_; }
    ScrollArea* scrollArea() const { return scrollArea_; }
    MixerArea* mixerArea() const { return mixerArea_; }
    ScrollBarArea* scrollBarArea() const { return scrollBarArea_; }
    DawMasterArea* dawMasterArea() const { return dawMasterArea_; }
    SetupView* setupView() const { return setupView_; }
    AboutView* aboutView() const { return aboutView_; }
    bool isStartSceneLoaded() const { return startSceneLoaded_; }

    static const QColor MASK_WIDGET_NO_DEVICE_COLOR;
    static const QColor MASK_WIDGET_COLOR;

public slots:
    void slotScrollChanged(int pos);
    void slotViewTypeChanged(int viewType);
    void slotDigitalLayoutChanged();
    void slotSliderReleased();
    void slotMeterAreaScrollChanged(int pos);
    void showDisable(bool showMsg);
    void showDisable() { showDisable(true); }
    void slotDigitalModeChanged(UINT32 val);

protected:
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void init();
    // The main window's width for the current strip count.
    int windowWidth() const;
    // Fixes the main window and this widget at `size`.
    void fixWindow(const QSize& size);
    void closePages();
    // Writes the document's output mix to the meter patches (0..3 only).
    void writeOutputMix();
    // What the cover lies on, and where.
    QWidget* maskParent();
    QRect maskRect() const;
    void onVersionsArrived();
    // After a failed open: tried again, or reported once the tries are
    // spent. Any later open, close or retry cancels what was scheduled.
    void scheduleOpenRetry(bool busy);
    // The "Failed to communicate" box, shown without waiting for it; one
    // at a time.
    void sayFailedToCommunicate();
    void onDevicePresence(bool present);
    // Whether a device answer can come: a model service, not debug mode.
    bool expectsDevice() const;
    // The scene memory's recalls go to the device only while `ready`; false
    // when a recall that waited was refused.
    void setRecallsReady(bool ready);

    MainWindow* mainWindow_;
    AboutView* aboutView_ = nullptr;
    SetupView* setupView_ = nullptr;
    ToolArea* toolArea_ = nullptr;
    MeterArea* meterArea_ = nullptr;
    ScrollArea* scrollArea_ = nullptr;
    MixerArea* mixerArea_ = nullptr;
    ScrollBarArea* scrollBarArea_ = nullptr;
    DawMasterArea* dawMasterArea_ = nullptr;
    SetupData* doc_ = nullptr;
    MaskWidget* mask_ = nullptr;
    StatusObserver* statusObserver_ = nullptr;
    bool noDevice_ = true;
    bool devicePresent_ = true;
    bool startSceneLoaded_ = false;
    // Scene files handed over before the device first answered.
    QStringList waitingFiles_;
    // The port was opened and the device's all-data dump, which carries the
    // meter patches it had before, has not been seen yet.
    bool mixAfterDump_ = false;
    // Failed opens tried again since the last open or close.
    int openRetries_ = 0;
    // Counts opens, closes and scheduled retries: a timer of an older one
    // does nothing.
    unsigned openChain_ = 0;
    QPointer<QMessageBox> failureBox_;
};
