/*
 * Holds the document's state: the strip layout, the edited mix, the mouse modes and each strip's
 * effect status, and gives access to the device settings in the parameter memory. Device settings
 * are not cached here; each read goes to the memory. Application state lives in fields whose
 * setters announce changes by signals. The layout follows from sampling frequency, digital mode
 * and view type, but only when calcLayout runs; the setters for these three do not call it.
 */
#include "SetupData.h"

#include "ItemIds.h"
#include "MuteSolo.h"
#include "StripTables.h"

using namespace NS_StripTables;


QString SetupData::bindErrorText() const
{
    switch (bindState_) {
    case BIND_OK:
        return QString();
    case BIND_NO_LIBRARY:
        return tr("The parameter memory library (MemAPI_ZQ640) could not be loaded.\n"
                  "Please reinstall mixDeck ZQ640.");
    // Both states share the mismatch message after the switch.
    case BIND_NO_MEMAPI:
    case BIND_NO_MODEL_SERVICE:
        break;
    }
    return tr("The parameter memory library (MemAPI_ZQ640) does not match this version of mixDeck ZQ640.\n"
              "Please reinstall mixDeck ZQ640.");
}

// --- layout ---

int SetupData::calcChannelStripNums() const
{
    // Bit 1 of the mode belongs to A and bit 0 to B: mode 2 passes 1 for A and 0 for B. The sum is
    // worked out afresh and not stored.
    const int mode = digitalMode();
    return analogNum_ + digitalStrips((mode >> 1) & 1, fs_) + digitalStrips(mode & 1, fs_);
}

void SetupData::calcLayout()
{
    const int mode = digitalMode();
    const int a = digitalStrips((mode >> 1) & 1, fs_);
    const int b = digitalStrips(mode & 1, fs_);
    // The counts, and below them the kind, are stored before any signal goes out, so slots already
    // read the new layout.
    if (a != digitalANum_)
        digitalANum_ = a;
    if (b != digitalBNum_)
        digitalBNum_ = b;

    // A negative result keeps the former layout kind, and neither signal goes out.
    const int kind = layoutKindOf(fs_, a, b);
    if (kind >= 0 && static_cast<unsigned int>(kind) != layoutKind_) {
        layoutKind_ = static_cast<unsigned int>(kind);
        emit digitalLayoutChanged();
        emit assignPrmCh();
    }

    if (viewType_ == 2 || viewType_ == 3) {
        // The setup and about pages are always wide; said on every call.
        dispSize_ = 2;
        emit dispSizeChanged(2);
        return;
    }
    // 14 strips give size 1, 12 give 0, and any other number gives 2, the size the wide pages use.
    const int strips = channelStripNums();
    const int size = strips == 14 ? 1 : (strips == 12 ? 0 : 2);
    if (size != dispSize_) {
        dispSize_ = size;
        emit dispSizeChanged(size);
    }
}

int SetupData::getDoDevazNumber(int position) const { return doDevazNumber(layoutKind_, position); }

int SetupData::prmChFromChNum(int strip) { return NS_StripTables::prmChFromChNum(strip); }

int SetupData::doDevazType(int strip) { return NS_StripTables::doDevazType(strip); }

bool SetupData::isMicCh(int strip) { return NS_StripTables::isMicCh(strip); }

bool SetupData::isValidP48V(int strip, int* group) { return p48vGroup(strip, group); }

// Strips 28 and 29, the DAW return, answer false here, although MuteSolo treats them as linked.
bool SetupData::isStereo(int strip) const
{
    if (strip < 0 || strip > 27 || !memApi_)
        return false;
    uint32_t value = 0;
    memApi_->GetPrm(ChPairOnf, static_cast<uint16_t>(prmChFromChNum(strip)), &value, 0);
    return value != 0;
}

QString SetupData::GetChannelName(int strip, bool stereo) const
{
    return QString::fromLatin1(stereo ? stereoChannelName(strip) : mixerChannelName(strip));
}

QString SetupData::getMixerChannelName(int strip) { return QString::fromLatin1(mixerChannelName(strip)); }

// --- device settings ---

uint32_t SetupData::readSystemPrm(uint16_t prmId) const
{
    // Without a parameter memory, or after a failed read, the setting counts as 0, so
    // digitalMode() and outputLevelKnob() then give 0 too.
    uint32_t value = 0;
    if (!memApi_ || memApi_->GetPrm(prmId, 0, &value, 0) < 0)
        return 0;
    return value;
}

int SetupData::digitalMode() const { return static_cast<int>(readSystemPrm(SysDigitalMode)); }

void SetupData::setDigitalMode(int mode, bool flag)
{
    if (memApi_)
        memApi_->SetPrm(SysDigitalMode, 0, static_cast<uint32_t>(mode), flag ? 1 : 0, 0, true);
}

// Replaces bit 1 alone: mode 1 with a = 1 becomes 3. The value must be 0 or 1, as a larger one
// would reach into other bits.
void SetupData::setDigitalModeA(int a, bool flag) { setDigitalMode((digitalMode() & ~2) | a * 2, flag); }

// Replaces bit 0 alone: mode 3 with b = 0 becomes 2. The same limit holds for b.
void SetupData::setDigitalModeB(int b, bool flag) { setDigitalMode(b | (digitalMode() & ~1), flag); }

int SetupData::outputLevelKnob() const { return static_cast<int>(readSystemPrm(SysOutputLevelKnob)); }

void SetupData::setOutputLevelKnob(int mask, bool flag)
{
    if (memApi_)
        memApi_->SetPrm(SysOutputLevelKnob, 0, static_cast<uint32_t>(mask), flag ? 1 : 0, 0, true);
}

// Changes one pair's bit and returns the whole mask: mask 5 with pair 1 and on = 1 gives 7. A pair
// outside 0 to 3 writes nothing and returns the present mask. Only the lowest bit of on counts.
int SetupData::setOutputLevelKnob(int pair, int on, bool flag)
{
    int mask = outputLevelKnob();
    if (pair < 0 || pair > 3)
        return mask;
    mask = (mask & ~(1 << pair)) | ((on & 1) << pair);
    setOutputLevelKnob(mask, flag);
    return mask;
}

void SetupData::setHpf(int frequency)
{
    if (!memApi_)
        return;
    for (uint16_t ch = 0; ch < 24; ++ch)
        memApi_->SetPrm(ChHpfFreq, ch, static_cast<uint32_t>(frequency), 0, 0, true);
}

void SetupData::CopyChannelParams(int fromMix, int toMix)
{
    if (fromMix < 0 || fromMix > 3 || toMix < 0 || toMix > 3)
        return;
    // Mutes, solos, pans and levels of the strips, then the master bus and
    // the reverb return.
    static const int bases[] = {11, 29, 7, 25, 21, 37, 16, 33, 44, 121, 52, 48};
    // Each base is the item of mix 0 and the other mixes follow it: base 11 from mix 0 to mix 2
    // copies item 11 to item 13.
    for (int base : bases)
        CopyChannelParam(base, fromMix, toMix);
    // The remembered mutes go along with the copied solos; otherwise ending a solo in the target
    // mix would bring back its mutes from before the copy.
    if (muteSolo_)
        muteSolo_->copyMuteStatus(fromMix, toMix);
}

void SetupData::CopyChannelParam(int base, int fromMix, int toMix)
{
    if (!memApi_)
        return;
    const auto source = static_cast<uint16_t>(base + fromMix);
    const auto target = static_cast<uint16_t>(base + toMix);
    auto copy = [this, source, target](uint16_t channel) {
        // A value that cannot be read is not copied.
        uint32_t value = 0;
        if (memApi_->GetPrm(source, channel, &value, 0) < 0)
            return;
        memApi_->SetPrm(target, channel, value, 0, 0, true);
    };
    // These four hold one value per mix, on channel 0. The others are copied strip by strip
    // through the current layout, so a strip it leaves out keeps its value in the target mix.
    if (base == 44 || base == 121 || base == 52 || base == 48) {
        copy(0);
        return;
    }
    for (int position = 0; position < kPositionCount; ++position) {
        const int strip = getDoDevazNumber(position);
        if (strip >= 0)
            copy(static_cast<uint16_t>(prmChFromChNum(strip)));
    }
}

// --- application state ---

void SetupData::setSamplingFrequency(int fs)
{
    if (fs == fs_)
        return;
    fs_ = fs;
    emit samplingFrequencyChanged(fs);
}

void SetupData::setViewType(int type)
{
    if (type == viewType_)
        return;
    viewType_ = type;
    emit viewTypeChanged(type);
}

void SetupData::setOutputChannel(int mix)
{
    // Four mixes: anything else would bind the strips past the mix items.
    if (mix < 0 || mix > 3 || mix == outputMix_)
        return;
    // Field and meters change before the signal, so a slot that asks for the edited mix finds the
    // new one.
    outputMix_ = mix;
    if (memApi_) {
        // The device's master and DAW meters show the edited mix.
        memApi_->SetPrm(PatchMasterMeter, 0, static_cast<uint32_t>(mix), 0, 0, true);
        memApi_->SetPrm(PatchDawMeter, 0, static_cast<uint32_t>(mix), 0, 0, true);
    }
    emit outputChannelChanged(mix);
}

// Unlike setViewType, this emits even when the mode stays the same, as does setSliderMouseControl.
void SetupData::setKnobMouseControl(int mode)
{
    knobMode_ = mode;
    emit knobMouseControlChanged(mode);
}

void SetupData::setSliderMouseControl(int mode)
{
    sliderMode_ = mode;
    emit sliderMouseControlChanged(mode);
}

void SetupData::setBlindEnabled(bool blind)
{
    // A request made while updating_ is set is dropped, without a signal.
    if (updating_)
        return;
    // Slots still read the old flag.
    emit blindEnabled(blind);
    blind_ = blind;
}

// --- effect status ---

int SetupData::fxInsPosStatus(int strip) const
{
    return strip >= 0 && strip < fxInsPos_.size() ? fxInsPos_[strip] : 0;
}

int SetupData::chFxTypeStatus(int strip) const
{
    return strip >= 0 && strip < chFxType_.size() ? chFxType_[strip] : 0;
}

void SetupData::setFxInsPosStatus(int strip, int point)
{
    // A strip out of range is ignored silently; a valid one emits even when its value is
    // unchanged.
    if (strip < 0 || strip >= fxInsPos_.size())
        return;
    fxInsPos_[strip] = static_cast<SMD_FX_INSERT_POINT_CATEGORY>(point);
    emit fxInsPointChanged(strip, point);
}

void SetupData::setChFxTypeStatus(int strip, int type)
{
    if (strip < 0 || strip >= chFxType_.size())
        return;
    chFxType_[strip] = static_cast<SMD_FX_TYPE_CATEGORY>(type);
    emit chFxTypeChanged(strip, type);
}

namespace {

// Keeps the low byte of each entry, so 256 would come out as 0. The caller must release the array
// with delete[] and has to know its length, v.size(), by itself.
template <class T>
unsigned char* lowBytes(const QVector<T>& v)
{
    auto* out = new unsigned char[v.size()];
    for (int i = 0; i < v.size(); ++i)
        out[i] = static_cast<unsigned char>(v[i] & 0xFF);
    return out;
}

// Adds the same bytes behind whatever out already holds, with nothing to release.
template <class T>
void appendLowBytes(const QVector<T>& v, QByteArray& out)
{
    for (T value : v)
        out.append(static_cast<char>(value & 0xFF));
}

}  // namespace

unsigned char* SetupData::getFxInsPosStatus() const { return lowBytes(fxInsPos_); }

unsigned char* SetupData::getChFxTypeStatus() const { return lowBytes(chFxType_); }

void SetupData::getFxInsPosStatus(QByteArray& out) const { appendLowBytes(fxInsPos_, out); }

void SetupData::getChFxTypeStatus(QByteArray& out) const { appendLowBytes(chFxType_, out); }

void SetupData::replaceFxInsPosStatus(const unsigned char* data, bool clear)
{
    // With clear set, data is not read and may be null; otherwise it must hold one byte per entry
    // of fxInsPos_.
    if (!data && !clear)
        return;
    // Going through the setter announces each strip in turn, changed or not.
    for (int i = 0; i < fxInsPos_.size(); ++i)
        setFxInsPosStatus(i, clear ? 0 : data[i]);
}

void SetupData::replaceChFxTypeStatus(const unsigned char* data, bool clear)
{
    // The same rules apply, with one byte per entry of chFxType_.
    if (!data && !clear)
        return;
    for (int i = 0; i < chFxType_.size(); ++i)
        setChFxTypeStatus(i, clear ? 0 : data[i]);
}
