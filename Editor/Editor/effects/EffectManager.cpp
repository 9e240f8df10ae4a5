/*
 * Puts channel-strip effects into and out of the parameter memory and keeps the effect windows in
 * step with them. Each effect type has one slot, holding the strip being edited (-1 for none) and
 * a guarded pointer to its window; a strip finds its slot through the type the document stores for
 * it. Edit buttons are told their state by signal: 0 for no effect, 1 for assigned but not open, 2
 * for open, with the other half of a stereo pair told as well. Windows report closing and channel
 * changes back through signals, and a new digital layout closes the effects of strips no longer
 * shown.
 */
#include "EffectManager.h"

#include "EffectWindow.h"
#include "MemAPI.h"
#include "MyMessageBox.h"
#include "SetupData.h"
#include "ItemIds.h"

#include <QSignalBlocker>
#include <QWidget>

namespace {

// Patches 1..8 name the channel-strip DSP units.
constexpr int kLastUnitPatch = 8;
// One window slot per effect type; only the channel strip exists.
constexpr int kFxTypeCount = 1;
// The positions searched when checking whether a strip is still on screen.
constexpr int kLayoutPositions = 24;

}  // namespace

// The category argument is ignored. Windows are placed relative to the document's parent widget;
// if there is none, reference_ stays null and no window is opened.
EffectManager::EffectManager(SetupData* doc, SMD_FX_TYPE_CATEGORY)
    : QObject(nullptr),
      doc_(doc),
      currentCh_(kFxTypeCount, -1),
      windows_(kFxTypeCount),
      reference_(doc ? qobject_cast<QWidget*>(doc->parent()) : nullptr)
{
    if (doc_)
        connect(doc_, &SetupData::digitalLayoutChanged, this, &EffectManager::slotDigitalLayoutChanged);
}

EffectManager::~EffectManager() { closeEffect(); }

// --- helpers ---

uint16_t EffectManager::channelOf(int strip) const { return static_cast<uint16_t>(SetupData::prmChFromChNum(strip)); }

int EffectManager::typeOf(int strip) const { return doc_ ? doc_->chFxTypeStatus(strip) : 0; }

SMD_FX_INSERT_POINT_CATEGORY EffectManager::insertPointOf(int strip) const
{
    return static_cast<SMD_FX_INSERT_POINT_CATEGORY>(doc_ ? doc_->fxInsPosStatus(strip) : 0);
}

bool EffectManager::isPair(int strip) const { return doc_ && doc_->isStereo(strip); }

// Accepts -1 and answers null, so callers can pass the result of a slot lookup straight in.
EffectWindow* EffectManager::windowIn(int slot) const { return slot >= 0 ? windows_[slot].data() : nullptr; }

// A type is its own slot number; this only turns types without a slot into -1.
int EffectManager::slotOfType(int type) const { return type >= 0 && type < currentCh_.size() ? type : -1; }

void EffectManager::emitEdit(int strip, int state)
{
    emit effectEditValueChanged(strip, state);
    if (isPair(strip))
        emit effectEditValueChanged(partnerOf(strip), state);
}

// The slot is cleared before the window closes, so code that runs during the close no longer finds
// it there.
void EffectManager::dropWindow(int slot)
{
    EffectWindow* window = windowIn(slot);
    if (slot >= 0)
        windows_[slot] = nullptr;
    if (window) {
        // Closing would emit closed, which leads back into chEffectEditOnOff and would handle the
        // same closing a second time.
        const QSignalBlocker block(window);
        window->close();
    }
}

EffectWindow* EffectManager::openWindow(int strip, int slot)
{
    if (!reference_ || !doc_)
        return nullptr;
    auto* window = new EffectWindow(doc_, doc_->memApi(), EffectWindow::EFFECT_GROUP_CHANNEL,
                                    static_cast<SMD_FX_TYPE_CATEGORY>(slot), MIXER_FX_TYPE_HALL, strip,
                                    EffectWindow::referenceRect(reference_));
    connect(window, &EffectWindow::closed, this, &EffectManager::slotFBLEffectStateChanged);
    connect(window, &EffectWindow::changedCh, this, &EffectManager::slotEffectChannelChanged);
    return window;
}

// Setting the channel the window already has makes it take up the strip's changed state. A null
// window is allowed.
void EffectManager::refresh(EffectWindow* window)
{
    if (window)
        window->setCh(window->currentChannel());
}

// --- queries ---

int EffectManager::chFxInsPatch(int strip) const
{
    // The patch sits either after or before the insert point. Post is read first and pre only if
    // post is 0, so 0 from both means no effect.
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || !validStrip(strip))
        return 0;
    uint32_t post = 0;
    mem->GetPrm(ChFxInsPostPatch, channelOf(strip), &post, 0);
    if (post != 0)
        return static_cast<int>(post);
    uint32_t pre = 0;
    mem->GetPrm(ChFxInsPrePatch, channelOf(strip), &pre, 0);
    return static_cast<int>(pre);
}

// Turns the patch number, counted from 1, into an id counted from 0. Patch 1 and no patch both
// give 0, so ask isEffectAssigned to tell them apart.
int EffectManager::chEffectID(int strip) const
{
    const int patch = chFxInsPatch(strip);
    return patch > 0 ? patch - 1 : 0;
}

bool EffectManager::isEffectAssigned(int strip) const { return chFxInsPatch(strip) != 0; }

int EffectManager::fxInsPatchToFxType(int patch)
{
    // A patch beyond the units names no type of its own: the last one that
    // has a window slot stands for it.
    const int type = patch > kLastUnitPatch ? 1 : 0;
    // With one slot, patch 9 gives type 1, which is clamped to 0. The result can therefore be used
    // as a slot index.
    return type < kFxTypeCount ? type : kFxTypeCount - 1;
}

int EffectManager::currentEffectChannel(int strip) const
{
    const int slot = slotOf(strip);
    return slot >= 0 ? currentCh_[slot] : -1;
}

EffectWindow* EffectManager::chEffectWindow(int strip) const { return windowIn(slotOf(strip)); }

bool EffectManager::isCurrentChannnel(int strip) const
{
    return isEffectAssigned(strip) && currentEffectChannel(strip) == strip;
}

// --- commands ---

int EffectManager::assigneEffectOnOff(int strip, bool on)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || !validStrip(strip))
        return 0;
    const auto type = static_cast<SMD_FX_TYPE_CATEGORY>(typeOf(strip));
    const uint16_t channel = channelOf(strip);
    if (!on) {
        mem->ResetFxPatch(type, channel);
        return 0;
    }
    // The resources are checked before the patch is set. On a shortage the switch in the view is
    // put back to off first, then the user is told.
    if (mem->ChkFxPatch(type, channel) != 0) {
        emit effectOnOffValueChanged(strip, false);
        insufficiencyOfEffectResource();
        return 0;
    }
    mem->SetFxPatch(type, channel, insertPointOf(strip));
    if (isPair(strip))
        emit effectEditValueChanged(partnerOf(strip), 1);
    return 0;
}

void EffectManager::insufficiencyOfEffectResource()
{
    MyMessageBox::warning(nullptr, tr("Not enough FX resources."), QMessageBox::Ok, QMessageBox::Ok);
}

// Writes only to the memory; the document's own insert status is not changed here. Any point other
// than 0 means post.
int EffectManager::changeEffectInsertPoint(int strip, int point)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || !validStrip(strip))
        return E_FAIL;
    return mem->SetFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(typeOf(strip)), channelOf(strip),
                           point != 0 ? SMD_FX_INSERT_POST : SMD_FX_INSERT_PRE);
}

// Works in the other direction: takes the insert point and type found in the memory over into the
// document. Here pre is looked at first, and a strip with no patch keeps its stored status.
void EffectManager::changeFxInsPatch(int strip)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || !validStrip(strip))
        return;
    uint32_t pre = 0;
    uint32_t post = 0;
    mem->GetPrm(ChFxInsPrePatch, channelOf(strip), &pre, 0);
    mem->GetPrm(ChFxInsPostPatch, channelOf(strip), &post, 0);
    uint32_t patch = 0;
    if (pre != 0) {
        doc_->setFxInsPosStatus(strip, SMD_FX_INSERT_PRE);
        patch = pre;
    } else if (post != 0) {
        doc_->setFxInsPosStatus(strip, SMD_FX_INSERT_POST);
        patch = post;
    } else {
        return;
    }
    doc_->setChFxTypeStatus(strip, fxInsPatchToFxType(static_cast<int>(patch)));
}

// State 2 opens the strip's effect, 1 closes it, and other states do nothing. A slot of -1 means
// the slot of the strip's own type.
void EffectManager::chEffectEditOnOff(int strip, int state, int slot)
{
    if (!validStrip(strip))
        return;
    const int s = slot == -1 ? slotOf(strip) : slotOfType(slot);
    if (s < 0)
        return;
    const int current = currentCh_[s];
    EffectWindow* window = windowIn(s);
    if (state == 2) {
        // The slot is about to change hands, so the strip that had it falls back to 1 before the
        // new one is entered.
        if (current != -1)
            emitEdit(current, 1);
        currentCh_[s] = strip;
        if (isPair(strip))
            emit effectEditValueChanged(partnerOf(strip), 2);
        if (window) {
            window->setCh(strip);
            window->show();
            window->activateWindow();
            window->raise();
        } else {
            windows_[s] = openWindow(strip, s);
        }
    } else if (state == 1) {
        // The button goes to 0 if the strip has no patch left, and this is said even when the
        // strip's window is not the open one.
        emitEdit(strip, isEffectAssigned(strip) ? 1 : 0);
        // The halves of a stereo pair share one window, so closing either half closes it.
        if (current == strip || (isPair(strip) && current == partnerOf(strip))) {
            currentCh_[s] = -1;
            dropWindow(s);
        }
    }
}

void EffectManager::createEffectWindow(int strip, int slot)
{
    const int s = slotOfType(slot);
    // Fills an empty slot only; an open window is never replaced. No signal is sent, so callers
    // that need the button at 2 emit it themselves.
    if (s < 0 || windowIn(s) || !reference_ || !validStrip(strip))
        return;
    currentCh_[s] = strip;
    windows_[s] = openWindow(strip, s);
}

// The strip only selects the slot: the window there is closed whichever strip it shows, and no
// signal is sent.
void EffectManager::closeEffectWindow(int strip)
{
    const int s = slotOf(strip);
    if (!windowIn(s))
        return;
    currentCh_[s] = -1;
    dropWindow(s);
}

void EffectManager::setCurrentEffectChannel(int strip, int value)
{
    const int s = slotOf(strip);
    if (s >= 0)
        currentCh_[s] = value;
}

void EffectManager::setChEffectWindow(int strip, EffectWindow* window)
{
    const int s = slotOf(strip);
    if (s >= 0)
        windows_[s] = window;
}

void EffectManager::slotFBLEffectStateChanged(int strip, int state, int fxType)
{
    chEffectEditOnOff(strip, state, fxType);
}

// The window has already moved to the new strip by itself, so only the record and the buttons
// follow: the old strip goes to 1, the new one to 2.
void EffectManager::slotEffectChannelChanged(int strip)
{
    const int s = slotOf(strip);
    if (s < 0)
        return;
    if (currentCh_[s] != -1)
        emitEdit(currentCh_[s], 1);
    currentCh_[s] = strip;
    emitEdit(strip, 2);
}

void EffectManager::changeEffectWindow(int strip, int type)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    const int oldType = validStrip(strip) ? typeOf(strip) : -1;
    // Only types with a window slot can be inserted.
    if (!mem || !validStrip(strip) || slotOfType(type) < 0 || type == oldType)
        return;
    const uint16_t channel = channelOf(strip);
    const auto from = static_cast<SMD_FX_TYPE_CATEGORY>(oldType);
    const auto to = static_cast<SMD_FX_TYPE_CATEGORY>(type);
    // The strip's effect is open. Its window is closed before the type changes, because
    // closeEffectWindow finds the slot through the type still stored; the old patch is then
    // released before the new one is set.
    if (currentEffectChannel(strip) == strip) {
        closeEffectWindow(strip);
        doc_->setChFxTypeStatus(strip, type);
        mem->ResetFxPatch(from, channel);
        mem->SetFxPatch(to, channel, insertPointOf(strip));
        // The new type's window is already in use for another strip: it keeps that strip, and this
        // one shows as assigned but not open.
        if (EffectWindow* window = windowIn(type)) {
            window->setCh(currentCh_[type]);
            emitEdit(strip, 1);
        } else {
            createEffectWindow(strip, type);
        }
        return;
    }
    EffectWindow* oldWindow = windowIn(slotOfType(oldType));
    // Without a patch only the stored type changes; nothing is inserted just because a type was
    // picked.
    if (isEffectAssigned(strip)) {
        mem->ResetFxPatch(from, channel);
        mem->SetFxPatch(to, channel, insertPointOf(strip));
    }
    doc_->setChFxTypeStatus(strip, type);
    if (isPair(strip))
        doc_->setChFxTypeStatus(partnerOf(strip), type);
    refresh(oldWindow);
    refresh(windowIn(type));
}

void EffectManager::linkChange(int strip, bool linked)
{
    if (!linked || !validStrip(strip))
        return;
    // Clearing the lowest bit gives the left half from either strip: 5 gives 4, with 5 as the
    // right half.
    const int left = strip & ~1;
    const int right = left + 1;
    const auto isCurrent = [this](int s) { return currentEffectChannel(s) == s; };
    // With an effect on the left and equal types nothing has to move. With different types, an
    // open right window gives way to one for the left strip. Without an effect on the left, an
    // open right window is just closed.
    if (isEffectAssigned(left)) {
        if (typeOf(left) == typeOf(right))
            return;
        if (!isCurrent(left) && isCurrent(right)) {
            closeEffectWindow(right);
            if (reference_) {
                emit effectEditValueChanged(left, 2);
                createEffectWindow(left, typeOf(left));
            }
            return;
        }
        if (!isCurrent(left))
            return;
    }
    if (isCurrent(right))
        closeEffectWindow(right);
}

void EffectManager::linkChanged(int strip, bool linked)
{
    // Only the even, left strip of a pair is handled, so a call for the right one does nothing.
    if (!validStrip(strip) || strip % 2 != 0)
        return;
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    const int right = strip + 1;
    // Linking needs an effect on both halves. If the right one has none and no resources are left
    // for it, the left one is released too, so the pair does not end up with an effect on one
    // side.
    if (mem && linked && isEffectAssigned(strip) &&
        mem->ChkFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(typeOf(right)), channelOf(right)) != 0 &&
        !isEffectAssigned(right))
        mem->ResetFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(typeOf(strip)), channelOf(strip));
    updateEffectEdit(strip, linked);
}

void EffectManager::updateEffectEdit(int strip, bool linked)
{
    if (!validStrip(strip) || strip % 2 != 0)
        return;
    // If either half is open, the other follows it: 2 when linked, 1 when separated.
    const int current = currentEffectChannel(strip);
    if (current == strip || current == strip + 1)
        emit effectEditValueChanged(partnerOf(current), linked ? 2 : 1);
}

void EffectManager::slotDigitalLayoutChanged()
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    for (int s = 0; s < currentCh_.size(); ++s) {
        const int current = currentCh_[s];
        if (current == -1)
            continue;
        bool shown = false;
        // Empty positions answer -1 and cannot match, since a slot without a strip was skipped
        // above.
        for (int position = 0; position < kLayoutPositions && !shown; ++position)
            shown = doc_->getDoDevazNumber(position) == current;
        if (shown)
            continue;
        // Closes the window through the normal path, so the buttons are told, and only then
        // removes the patch of the strip that can no longer be reached.
        chEffectEditOnOff(current, 1, -1);
        if (mem)
            mem->ResetFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(typeOf(current)), channelOf(current));
    }
}

void EffectManager::showEffect() const
{
    for (int s = 0; s < windows_.size(); ++s)
        if (windows_[s] && currentCh_[s] != -1)
            windows_[s]->setVisible(true);
}

// Hiding keeps both the window and its current strip, which is what lets showEffect bring the same
// windows back.
void EffectManager::hideEffect() const
{
    for (int s = 0; s < windows_.size(); ++s)
        if (windows_[s] && currentCh_[s] != -1)
            windows_[s]->setVisible(false);
}

void EffectManager::closeEffect() const
{
    // The guarded pointers turn null by themselves as the windows are deleted, so a second call
    // finds nothing left to delete.
    for (const QPointer<EffectWindow>& window : windows_)
        delete window.data();
}

void EffectManager::postCloseEffect() const
{
    // Leaves the closing to the window's own posted close instead of deleting it here; the slots
    // are not changed by this loop.
    for (const QPointer<EffectWindow>& window : windows_)
        if (window)
            EffectWindow::postClose(window);
}
