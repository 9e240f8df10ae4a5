/*
 * Opens, shows, hides and closes the single reverb window, held in a QPointer that becomes null
 * when the window is deleted elsewhere. State 2 shows or creates it, and any other state closes
 * it; the window's closed signal comes back through the same handler.
 */
#include "MasterEffectManager.h"

#include "EffectWindow.h"
#include "MemAPI.h"
#include "SetupData.h"
#include "ItemIds.h"

#include <QSignalBlocker>
#include <QWidget>

namespace {

constexpr int kMasterStrip = 30;

}  // namespace

MasterEffectManager::MasterEffectManager(SetupData* doc)
    : QObject(nullptr), doc_(doc), reference_(doc ? qobject_cast<QWidget*>(doc->parent()) : nullptr)
{
}

MasterEffectManager::~MasterEffectManager() { closeEffect(); }

EffectWindow* MasterEffectManager::window() const { return window_.data(); }

void MasterEffectManager::masterEffectEditOnOff(int strip, int state)
{
    if (state == 2) {
        if (window_) {
            window_->show();
            window_->activateWindow();
            window_->raise();
            return;
        }
        IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
        // Without a parameter memory the type stays 0, so the window is created for the hall.
        uint32_t type = 0;
        if (mem)
            mem->GetPrm(FxRevType, 0, &type, 0);
        // Without a reference the window keeps the position Qt gives it.
        window_ = new EffectWindow(doc_, mem, EffectWindow::EFFECT_GROUP_AUREL_X, SMD_FX_TYPE_CHANNEL_STRIP,
                                   static_cast<MIXER_FX_TYPE_CATEGORY>(type), strip,
                                   EffectWindow::referenceRect(reference_));
        connect(window_, &EffectWindow::closed, this, &MasterEffectManager::slotMasterEffectStateChanged);
        return;
    }
    // Sent even when no window is open, and always for strip 30, whatever strip was passed.
    emit effectEditValueChanged(kMasterStrip, 1);
    EffectWindow* window = window_.data();
    window_ = nullptr;
    if (window) {
        // The pointer is already cleared and the window's signals are blocked, so close() cannot
        // re-enter this method through closed.
        const QSignalBlocker block(window);
        window->close();
    }
}

void MasterEffectManager::slotMasterEffectStateChanged(int strip, int state) { masterEffectEditOnOff(strip, state); }

void MasterEffectManager::showEffect() const
{
    if (window_)
        window_->setVisible(true);
}

void MasterEffectManager::hideEffect() const
{
    if (window_)
        window_->setVisible(false);
}

void MasterEffectManager::closeEffect()
{
    // Clearing the pointer first makes window() return null to code that runs during the deletion.
    EffectWindow* window = window_.data();
    window_ = nullptr;
    delete window;
}

void MasterEffectManager::postCloseEffect() const
{
    if (window_)
        EffectWindow::postClose(window_);
}
