// The about page: the application's name and version, the device's three
// firmware versions (boot, main and sub program), the update check and a
// credits overlay. It also takes scene files dropped on it.
#pragma once

#include "BaseArea.h"
#include "ModelService.h"
#include "UncountedObserver.h"

#include <QList>
#include <QMutex>
#include <QRect>
#include <QRgb>
#include <QString>

#include <atomic>

class AboutView;
class AreaManager;
class ConfirmUpdate;
class EasterEgg;
class IgnoreMouseWidget;
class QLabel;
class QTimer;
class ToggleButtonController;

inline constexpr QRgb EDITOR_VERSION_TEXT_COLOR = 0xFF999999;
inline constexpr QRgb HARD_VERSION_TEXT_COLOR = 0xFF999999;

namespace NS_AboutView {
inline constexpr char BACK_GROUND_IMAGE[] = ":/images/zq_640_back_about.png";
inline constexpr char UPDATE_BTN_IMAGE[] = ":/images/zq_btn_check_update.png";
inline constexpr char str_editor_version[] = " V";
inline constexpr char str_cannot_get_version[] = "cannot get version.";
inline const char* const areaNameTbl[3] = {"Boot,", "Main,", "Sub,"};
inline constexpr int kVersionTimeoutMs = 5000;
inline const QRect kCreditsHotSpot(QPoint(866, 394), QPoint(879, 409));
}  // namespace NS_AboutView

// Receives the device's version report for the about page.
class FirmVersionObserver : public UncountedObserver<IStatusObserver> {
public:
    explicit FirmVersionObserver(AboutView* page) : page_(page) {}

    // [receive thread] Hands a version report to the page.
    HRESULT Notify(STATUS_TYPE status, const void* data, unsigned int length) override;

private:
    AboutView* page_;
};

// [main thread] all methods except notifyStatus (the parameter memory's
// threads), which only fills the received list under the page's mutex and
// posts an event.
class AboutView : public BaseArea {
    Q_OBJECT
public:
    AboutView(QWidget* parent, SetupData* doc, AreaManager* pageManager);
    ~AboutView() override;

    AboutView(const AboutView&) = delete;
    AboutView& operator=(const AboutView&) = delete;

    void setTimeOutStart(bool start, int ms, int kind);
    // [receive thread] Keeps the version strings and posts them to the page.
    void notifyStatus(IStatusObserver::STATUS_TYPE status, const void* data, unsigned int length);

    ToggleButtonController* updateButton() const { return updateButton_; }
    IgnoreMouseWidget* clickBlocker() const { return clickBlocker_; }
    ConfirmUpdate* updater() const { return updater_; }
    EasterEgg* creditsOverlay() const { return egg_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* versionName(int row) const { return versionNames_[row]; }
    QLabel* versionValue(int row) const { return versionValues_[row]; }
    QTimer* timeOutTimer() const { return timer_; }

public slots:
    void slotFirmwareVersionRequest();
    void slotTimeOut();
    void slotUpdateButtonClicked(bool);
    void slotProcessStarted();
    void slotProcessFinished();

protected:
    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void deleteCreditsOverlay();

    IgnoreMouseWidget* clickBlocker_ = nullptr;
    ToggleButtonController* updateButton_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QList<QString> versions_;
    IModelService* modelService_ = nullptr;
    FirmVersionObserver* observer_ = nullptr;
    QMutex mutex_;
    QTimer* timer_;
    int timeOutKind_ = 0;
    std::atomic<bool> closing_{false};
    ConfirmUpdate* updater_ = nullptr;
    QLabel* versionNames_[3] = {nullptr, nullptr, nullptr};
    QLabel* versionValues_[3] = {nullptr, nullptr, nullptr};
    EasterEgg* egg_ = nullptr;
    AreaManager* pageManager_;
};
