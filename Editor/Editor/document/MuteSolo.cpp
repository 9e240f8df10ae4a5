/*
 * Builds solo out of the mute switches kept in the parameter memory. A click enters through mute()
 * or solo(), which try the modifier-key gestures first and otherwise run one of four moves on the
 * edited mix; the Alt gestures run the same moves once per mix. The moves share the table saved_,
 * filled before the first solo of a mix and written back when its last solo ends, so the order of
 * saving, muting and changing solo switches matters. updateMuteSolo derives the mutes afresh from
 * the solo switches.
 */
#include "MuteSolo.h"

#include "SetupData.h"
#include "StripTables.h"
#include "ToggleButtonController.h"
#include "ZQUtilities.h"
#include "ItemIds.h"

#include <algorithm>

namespace {

using NS_StripTables::kFirstDawStrip;

// The modifiers must match exactly: Ctrl+Alt is not also taken for Alt, so the order in which the
// gestures are tried does not decide between them.
bool isGesture(Qt::KeyboardModifiers exact) { return NS_ZQUtilities::getKeyboardState() == exact; }

}  // namespace

// memApi_ is fetched once and stays null without a document. The switch helpers use it unchecked,
// so the public methods that reach them test it first.
MuteSolo::MuteSolo(SetupData* doc) : QObject(nullptr), memApi_(doc ? doc->memApi() : nullptr), doc_(doc)
{
    for (auto& row : saved_)
        std::fill(std::begin(row), std::end(row), NS_MuteSolo::DATA_EMPTY);
}

int MuteSolo::currentOutputChannel() const { return doc_ ? doc_->outputChannel() : 0; }

// --- switches ---

uint32_t MuteSolo::readSwitch(uint16_t prmId, uint16_t channel) const
{
    uint32_t value = 0;
    // After a failed read the switch counts as 0: muted, not soloed or not linked.
    if (memApi_->GetPrm(prmId, channel, &value, 0) < 0)
        return 0;
    return value;
}

void MuteSolo::writeSwitch(uint16_t prmId, uint16_t channel, uint32_t value, bool force)
{
    if (force || readSwitch(prmId, channel) != value)
        memApi_->SetPrm(prmId, channel, value, 0, 0, true);
}

namespace {

// (id, channel) of a strip's switch of one row: the DAW return's two
// strips share one switch on channel 0.
std::pair<uint16_t, uint16_t> switchOf(uint16_t chBase, uint16_t dawBase, int strip, int row)
{
    // The ids of the rows follow one another, so row 2 is base + 2; strips 28 and 29 both give
    // dawBase + 2 on channel 0.
    if (strip >= kFirstDawStrip)
        return {static_cast<uint16_t>(dawBase + row), 0};
    return {static_cast<uint16_t>(chBase + row), static_cast<uint16_t>(NS_StripTables::prmChFromChNum(strip))};
}

}  // namespace

uint32_t MuteSolo::muteParam(int strip, int row) const
{
    const auto s = switchOf(ChSendMixBus1Onf, DawSendMixBus1Onf, strip, row);
    return readSwitch(s.first, s.second);
}

uint32_t MuteSolo::soloParam(int strip, int row) const
{
    const auto s = switchOf(ChSendMixBus1SoloOnf, DawSendMixBus1SoloOnf, strip, row);
    return readSwitch(s.first, s.second);
}

void MuteSolo::setMuteParam(int strip, int row, uint32_t value, bool force)
{
    const auto s = switchOf(ChSendMixBus1Onf, DawSendMixBus1Onf, strip, row);
    writeSwitch(s.first, s.second, value, force);
}

void MuteSolo::setSoloParam(int strip, int row, uint32_t value)
{
    const auto s = switchOf(ChSendMixBus1SoloOnf, DawSendMixBus1SoloOnf, strip, row);
    writeSwitch(s.first, s.second, value, false);
}

// --- strips ---

bool MuteSolo::isValidStripChannel(int strip) const
{
    if (!doc_ || doc_->layoutKind() >= static_cast<unsigned int>(NS_StripTables::kLayoutKinds) || strip < 0 ||
        strip >= kColumns)
        return false;
    if (strip >= kFirstDawStrip)
        return true;
    // A channel strip is valid only if the current layout puts it at some position; soloOn and the
    // solo count pass over the others.
    for (int position = 0; position < NS_StripTables::kPositionCount; ++position)
        if (NS_StripTables::doDevazNumber(doc_->layoutKind(), position) == strip)
            return true;
    return false;
}

bool MuteSolo::isLinkChannel(int strip) const
{
    if (strip >= kFirstDawStrip)
        return true;
    return readSwitch(ChPairOnf, static_cast<uint16_t>(NS_StripTables::prmChFromChNum(strip))) != 0;
}

// A pair is an even strip and the odd one after it: 4 gives 5, 5 gives 4. An unlinked strip gives
// -1, which matches no column in soloOn's loop.
int MuteSolo::pairChannel(int strip) const
{
    if (!isLinkChannel(strip))
        return -1;
    return strip % 2 == 0 ? strip + 1 : strip - 1;
}

// Counts strips, not switches: a solo of the DAW return adds 2 because both strips read it.
// isLastSolo relies on this.
int MuteSolo::soloChannelCount(int row) const
{
    int n = 0;
    for (int i = 0; i < kColumns; ++i)
        if (isValidStripChannel(i) && soloParam(i, row) != 0)
            ++n;
    return n;
}

bool MuteSolo::isLastSolo(int strip, int count) const { return count == (isLinkChannel(strip) ? 2 : 1); }

// --- the four moves; the clicked switch of the edited mix is left to its
// button, which writes it after we return ---

void MuteSolo::soloOn(int strip, int row)
{
    // Saved only before the first solo. At a second one the mutes are already those the solo made,
    // and saving them would lose the earlier state.
    if (soloChannelCount(row) == 0)
        saveMuteState(row);
    const int partner = pairChannel(strip);
    // The partner is left alone. For strip 28 this is essential: 29 reads the same solo switch,
    // still 0 at a first solo, and would write 0 over the mute switch just set to 1. Strips
    // already soloed keep their mutes too, so adding 8 to a solo of 3 leaves both sounding.
    for (int i = 0; i < kColumns; ++i) {
        if (!isValidStripChannel(i))
            continue;
        if (i == strip)
            setMuteParam(i, row, 1);
        else if (i != partner && soloParam(i, row) == 0)
            setMuteParam(i, row, 0);
    }
    if (row != currentOutputChannel())
        setSoloParam(strip, row, 1);
}

void MuteSolo::soloOff(int strip, int row)
{
    const int n = soloChannelCount(row);
    if (n > 0) {
        // The last solo brings back the saved mutes of the whole mix; while others remain, only
        // this strip falls silent. Its own solo switch is checked because an Alt click also
        // reaches mixes where another strip holds the only solo.
        if (isLastSolo(strip, n) && soloParam(strip, row) != 0)
            replacedToSavedMuteData(row, false);
        else
            setMuteParam(strip, row, 0);
    }
    if (row != currentOutputChannel())
        setSoloParam(strip, row, 0);
}

// Runs when the mute button goes to 1. The saved table is not touched, so ending the solo later
// still restores the mutes from before it.
void MuteSolo::muteOff(int strip, int row)
{
    // Unmuting while a solo is on adds the strip to the solo.
    if (soloChannelCount(row) > 0)
        setSoloParam(strip, row, 1);
    if (row != currentOutputChannel())
        setMuteParam(strip, row, 1);
}

void MuteSolo::muteOn(int strip, int row)
{
    const int n = soloChannelCount(row);
    if (n > 0) {
        // Silencing the last soloed strip ends the solo: the other valid strips get their saved
        // mutes back, while this one is skipped, as it is to stay silent.
        if (isLastSolo(strip, n)) {
            for (int i = 0; i < kColumns; ++i) {
                if (!isValidStripChannel(i))
                    continue;
                if (i == strip)
                    setSoloParam(i, row, 0);
                else
                    replacedToSavedMuteData(i, row, false);
            }
        } else {
            setSoloParam(strip, row, 0);
        }
    }
    if (row != currentOutputChannel())
        setMuteParam(strip, row, 0);
}

// An empty entry writes nothing. Forced, a saved value is written even if unchanged and its entry
// is emptied at once, without a look at the solos.
void MuteSolo::replacedToSavedMuteData(int strip, int row, bool force)
{
    int& entry = saved_[row][strip];
    if (force) {
        if (entry != NS_MuteSolo::DATA_EMPTY) {
            setMuteParam(strip, row, static_cast<uint32_t>(entry), true);
            entry = NS_MuteSolo::DATA_EMPTY;
        }
        return;
    }
    if (entry != NS_MuteSolo::DATA_EMPTY)
        setMuteParam(strip, row, static_cast<uint32_t>(entry));
    // While other solos remain the entry is still needed.
    int soloed = 0;
    // The limit is one solo, not none, because soloOff clears the solo switch only after the
    // restore; a linked strip among the soloed ones raises it to two. Strips 3 and 8, unlinked,
    // give 2 against 1 and the entry stays; the linked pair 4 and 5 gives 2 against 2 and it is
    // emptied.
    int threshold = 1;
    for (int i = 0; i < kColumns; ++i) {
        if (soloParam(i, row) != 0) {
            ++soloed;
            if (isLinkChannel(i))
                threshold = 2;
        }
    }
    if (soloed <= threshold)
        entry = NS_MuteSolo::DATA_EMPTY;
}

// Goes from 29 down to 0, so on the DAW return's shared switch a saved entry of strip 28 is
// written last and wins.
void MuteSolo::replacedToSavedMuteData(int row, bool force)
{
    for (int i = kColumns - 1; i >= 0; --i)
        replacedToSavedMuteData(i, row, force);
}

// --- clicks and gestures ---

void MuteSolo::mute(int strip, int on)
{
    const int row = currentOutputChannel();
    if (!memApi_ || strip < 0 || strip >= kColumns || row < 0 || row >= kRows)
        return;
    if (allOutputChannelMuteChange(strip, on))
        return;
    if (linkedControls(CONTROL_MUTE, strip, on, row))
        return;
    if (on)
        muteOff(strip, row);
    else
        muteOn(strip, row);
}

void MuteSolo::solo(int strip, int on, ToggleButtonController* button)
{
    const int row = currentOutputChannel();
    if (!memApi_ || strip < 0 || strip >= kColumns || row < 0 || row >= kRows)
        return;
    if (allOutputChannelSoloChange(strip, on))
        return;
    if (allChannelSoloOff(button))
        return;
    if (linkedControls(CONTROL_SOLO, strip, on, row))
        return;
    if (on)
        soloOn(strip, row);
    else
        soloOff(strip, row);
}

bool MuteSolo::allOutputChannelMuteChange(int strip, int on)
{
    if (!memApi_ || !isGesture(Qt::AltModifier))
        return false;
    // The strip is not range-checked here: callers must pass 0 to 29, as mute() ensures.
    for (int row = 0; row < kRows; ++row) {
        if (on)
            muteOff(strip, row);
        else
            muteOn(strip, row);
    }
    return true;
}

bool MuteSolo::allOutputChannelSoloChange(int strip, int on)
{
    if (!memApi_ || !isGesture(Qt::AltModifier))
        return false;
    // Each mix is judged by its own solos: one click can start a solo in one mix and join a
    // running one in the next.
    for (int row = 0; row < kRows; ++row) {
        if (on == 1)
            soloOn(strip, row);
        else
            soloOff(strip, row);
    }
    return true;
}

bool MuteSolo::allChannelSoloOff(ToggleButtonController* button)
{
    if (!memApi_ || !isGesture(Qt::ControlModifier | Qt::AltModifier))
        return false;
    // The button goes off with its signals held back, so nothing connected to them reacts; the
    // earlier blocking state is then put back.
    if (button) {
        const bool blocked = button->blockSignals(true);
        button->setOn(false);
        button->blockSignals(blocked);
    }
    // Covers the edited mix as well. Mixes with nothing saved keep their mutes.
    for (int row = 0; row < kRows; ++row) {
        for (int i = 0; i < kColumns; ++i)
            setSoloParam(i, row, 0);
        replacedToSavedMuteData(row, true);
    }
    return true;
}

// Sets a whole mix at once, so the strip number goes unused. The DAW return has ids of its own and
// needs a separate write beside each SetPrmAllCh.
bool MuteSolo::linkedControls(ControlType type, int, int on, int row)
{
    if (!memApi_ || row < 0 || row >= kRows || !isGesture(Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    const auto value = static_cast<uint32_t>(on);
    const auto soloId = static_cast<uint16_t>(ChSendMixBus1SoloOnf + row);
    const auto dawSoloId = static_cast<uint16_t>(DawSendMixBus1SoloOnf + row);
    const auto muteId = static_cast<uint16_t>(ChSendMixBus1Onf + row);
    const auto dawMuteId = static_cast<uint16_t>(DawSendMixBus1Onf + row);
    if (type == CONTROL_MUTE) {
        if (on != 1) {
            // Muting everything ends every solo.
            memApi_->SetPrmAllCh(soloId, 0, true);
            memApi_->SetPrm(dawSoloId, 0, 0, 0, 0, true);
            std::fill(std::begin(saved_[row]), std::end(saved_[row]), NS_MuteSolo::DATA_EMPTY);
        } else if (soloChannelCount(row) > 0) {
            // Unmuting everything during a solo solos everything.
            memApi_->SetPrmAllCh(soloId, 1, true);
            memApi_->SetPrm(dawSoloId, 0, 1, 0, 0, true);
        }
        memApi_->SetPrmAllCh(muteId, value, true);
        memApi_->SetPrm(dawMuteId, 0, value, 0, 0, true);
        return true;
    }
    // The mutes are saved before they are overwritten with 1, and the solo switches change last
    // because the test for a running solo reads them.
    if (on) {
        if (soloChannelCount(row) == 0)
            saveMuteState(row);
        memApi_->SetPrmAllCh(muteId, 1, true);
        memApi_->SetPrm(dawMuteId, 0, 1, 0, 0, true);
    } else {
        replacedToSavedMuteData(row, true);
    }
    memApi_->SetPrmAllCh(soloId, value, true);
    memApi_->SetPrm(dawSoloId, 0, value, 0, 0, true);
    return true;
}

void MuteSolo::updateMuteSolo(UpdateMode mode, bool force)
{
    if (!memApi_)
        return;
    for (int row = 0; row < kRows; ++row) {
        // A recall without saved mutes takes the recalled switches as the state to return to,
        // before the solos below overwrite them. With the flag set the table came from the scene,
        // and saving here would destroy it.
        if (mode == UPDATE_SCENE_RECALL && !muteStatusFlag_)
            saveMuteState(row);
        if (soloChannelCount(row) > 0) {
            // Mutes follow the solos.
            for (int i = 0; i < kColumns; ++i)
                if (isValidStripChannel(i))
                    setMuteParam(i, row, soloParam(i, row) == 1 ? 1 : 0, force);
        } else {
            replacedToSavedMuteData(row, false);
        }
    }
    // The flag covers a single update, whatever its mode.
    muteStatusFlag_ = false;
}

void MuteSolo::slotSceneRecall() { updateMuteSolo(UPDATE_SCENE_RECALL, false); }

// --- the saved table ---

void MuteSolo::saveMuteState(int row)
{
    if (!memApi_ || row < 0 || row >= kRows)
        return;
    for (int i = 0; i < kColumns; ++i)
        saved_[row][i] = static_cast<int>(muteParam(i, row));
}

int MuteSolo::getMuteState(int col, int row) const
{
    if (col < 0 || col >= kColumns || row < 0 || row >= kRows)
        return NS_MuteSolo::DATA_EMPTY;
    return saved_[row][col];
}

unsigned char* MuteSolo::getMuteStatus() const
{
    // Row 2, strip 5 lands at byte 2 * 30 + 5 = 65, the order replaceMuteStatus reads.
    auto* out = new unsigned char[muteStatusBuffSize()];
    for (int row = 0; row < kRows; ++row)
        for (int i = 0; i < kColumns; ++i)
            out[row * kColumns + i] = static_cast<unsigned char>(saved_[row][i] & 0xFF);
    return out;
}

void MuteSolo::getMuteStatus(QByteArray& out) const
{
    for (int row = 0; row < kRows; ++row)
        for (int i = 0; i < kColumns; ++i)
            out.append(static_cast<char>(saved_[row][i] & 0xFF));
}

// For a scene, setMuteStatusFlag(true) must be called before the recall update, or updateMuteSolo
// saves over this table. Null leaves the table as it was.
void MuteSolo::replaceMuteStatus(const unsigned char* data)
{
    if (!data)
        return;
    for (int row = 0; row < kRows; ++row) {
        for (int i = 0; i < kColumns; ++i) {
            const int v = data[row * kColumns + i];
            saved_[row][i] = v == 0xFF ? NS_MuteSolo::DATA_EMPTY : v;
        }
    }
}

// Copies remembered mutes only; SetupData::CopyChannelParams copies the switches themselves.
void MuteSolo::copyMuteStatus(int from, int to)
{
    if (from < 0 || from >= kRows || to < 0 || to >= kRows)
        return;
    std::copy(std::begin(saved_[from]), std::end(saved_[from]), std::begin(saved_[to]));
}
