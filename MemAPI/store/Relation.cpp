/*
 * Applies the knock-on effects of one parameter change to a mixer image. Each rule receives the
 * store core, the trigger (item, channel, old and new value, mode, except mask) and a collector.
 * It edits the image directly or through CsmdDoDevaz, marks the items it touched, and ORs the
 * affected tasks and blocks into the collector. The two tables pair relation group bits and single
 * item ids with their rules. The solo and digital I/O rules read the mode and rate from the image,
 * so those values must be stored before the rules run.
 */
#include "Relation.h"

#include "CsmdCore.h"
#include "DoDevaz.h"
#include "SmdDefs.h"

#include <cmath>
#include <cstring>

namespace {

// Covers both input channel blocks, SMD_BLOCK_CH_A and SMD_BLOCK_CH_B, and stays below
// SMD_BLOCK_DAW (0x100).
constexpr uint32_t kBlocksChannel = 0xFF;

// Marks a value a rule changed: the trigger's mode, and its except mask with
// consumer 4 left out.
void markRel(CsmdCore& core, const T_SMD_RELPRM& prm, uint16_t item, uint32_t member)
{
    core.Mark(item, member, prm.mode, prm.except | SMD_EXCEPT_DERIVED);
}

// Strip operations whose refusal only means "nothing to do here".
bool benignStripResult(int32_t r) { return r == SMD_ERR_FX_PATCH || r == SMD_ERR_FX_NO_STRIP; }

// Turns benign refusals into SMD_OK, so that ORing several strip results together keeps only real
// failures.
int32_t passOn(int32_t r) { return (smd_Failed(r) && !benignStripResult(r)) ? r : SMD_OK; }

// SysSoloOnf follows every input-channel and DAW-return solo.
void updateSoloActive(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out)
{
    T_MIXER* mx = core.Mixer();
    uint8_t active = 0;
    for (const T_MIXER_CH& ch : mx->ch) {
        for (uint8_t solo : ch.solo)
            active |= solo != 0 ? 1 : 0;
    }
    for (uint8_t solo : mx->daw.solo)
        active |= solo != 0 ? 1 : 0;
    // Writing and marking only on a real change keeps an unrelated solo edit from reporting
    // SysSoloOnf again.
    if (mx->sys.soloOnf != active) {
        mx->sys.soloOnf = active;
        markRel(core, prm, SysSoloOnf, 0);
        out.block |= SMD_BLOCK_SYSTEM;
    }
}

}  // namespace

const T_SMD_RELATION smdRelationTbl[] = {
    {SMD_RELGROUP_SOLO, smd_SetPrmRelSolo},
    {SMD_RELGROUP_DIO, smd_SetPrmRelDioSetting},
    {0, nullptr},
};

// ChPairOnf is itself id 0, so the end row can be told only by its null function, not by its id.
const T_SMD_SPECIAL_RELATION smdSpecialRelationTbl[] = {
    {ChPairOnf, smd_SetPrmRelPair},
    {ChFaderLinkOnf, smd_SetPrmRelFaderLink},
    {FxMorphValue, smd_SetPrmRelMorph},
    {FxRevType, smd_SetPrmRelRevType},
    {0, nullptr},
};

// The row index is the FxRevType value, so the rows must stay in the order Hall, Room, Plate.
const T_SMD_REV_PRESET smdRevPresetTbl[SMD_REV_TYPE_NUM] = {
    {23, 10, 2, 4, 50, 29, 8, 12, 27, 32},  // Hall
    {6, 8, 2, 6, 47, 15, 7, 11, 15, 32},    // Room
    {21, 8, 2, 12, 52, 18, 9, 10, 5, 32},   // Plate
};

// Tells whether an input channel exists under the given digital mode and rate code. Channels 0-7
// always do; codes of 2 and up drop 12-15 and 22-25. For example, mode 0 with code 2 leaves 0-11
// and 18-21, while mode 3 leaves 0-7, 16-17 and 26-27.
bool chkChEnable(uint16_t channel, uint32_t digitalMode, uint32_t fsCode)
{
    const bool highRate = fsCode >= 2;
    if (channel < 8)
        return true;
    if (channel < 16)
        return (digitalMode == 0 || digitalMode == 1) && (!highRate || channel < 12);
    if (channel < 18)
        return digitalMode == 2 || digitalMode == 3;
    if (channel < 26)
        return (digitalMode == 0 || digitalMode == 2) && (!highRate || channel < 22);
    if (channel < 28)
        return digitalMode == 1 || digitalMode == 3;
    return false;
}

// Either channel of a pair may be the trigger: 4 and 5 both give e = 4 and o = 5. When pairing,
// e's settings win whichever channel was switched. An out-of-range channel changes nothing and
// returns SMD_OK.
int32_t smd_SetPrmRelPair(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out)
{
    T_MIXER* mx = core.Mixer();
    if (prm.channel >= SMD_INPUT_CH_NUM)
        return SMD_OK;
    const uint16_t e = prm.channel & ~1u;
    const uint16_t o = e + 1;
    const bool pairing = prm.newValue != 0;

    if (pairing) {
        mx->ch[e].pair = 1;
        mx->ch[o].pair = 1;
        // o becomes a copy of e but keeps its phase, pans, insert patches and,
        // while its fader link is off, its send levels.
        const T_MIXER_CH kept = mx->ch[o];
        T_MIXER_CH& odd = mx->ch[o];
        odd = mx->ch[e];
        odd.phase = kept.phase;
        std::memcpy(odd.sendPan, kept.sendPan, sizeof odd.sendPan);
        // The patch bytes stay o's own, so that o does not claim e's strip before the strip step
        // below.
        odd.prePatch = kept.prePatch;
        odd.postPatch = kept.postPatch;
        // Tests the link as it was before the copy; odd.faderLink already holds e's value here.
        if (kept.faderLink == 0)
            std::memcpy(odd.sendLevel, kept.sendLevel, sizeof odd.sendLevel);
        if (odd.faderLink != kept.faderLink)
            markRel(core, prm, ChFaderLinkOnf, o);
    } else {
        mx->ch[e].pair = 0;
        mx->ch[o].pair = 0;
    }

    static const uint16_t kMarked[] = {ChPairOnf, ChHpfOnf, ChHpfFreq};
    for (uint16_t ch : {e, o}) {
        for (uint16_t item : kMarked)
            markRel(core, prm, item, ch);
        // Relies on consecutive ids: 7 to 20 cover solos, switches and levels. The pans start at
        // 21 and are left out because pairing keeps them.
        for (uint16_t item = ChSendMixBus1SoloOnf; item <= ChSendFxBusLevel; ++item)
            markRel(core, prm, item, ch);
    }
    out.task |= SMD_TASK_MASK;
    out.block |= kBlocksChannel;

    CsmdDoDevaz dz(core);
    const uint32_t except = prm.except | SMD_EXCEPT_DERIVED;
    int32_t result = SMD_OK;
    T_SMD_DODEVAZ_BLOCK saved;
    bool post = false;
    if (pairing) {
        // The pair takes e's strip; when only o had one, o's, so that a
        // paired channel never keeps a single strip among the singles.
        int strip = dz.stripOf(e, &post);
        if (strip < 0)
            strip = dz.stripOf(o, &post);
        if (strip >= 0) {
            // The strip's settings are saved before either channel is released, then handed to the
            // new insert on e.
            dz.saveDoDevazBlock(strip, &saved);
            result |= passOn(dz.resetDoDevazPatch(e, true, prm.mode, except, out));
            result |= passOn(dz.resetDoDevazPatch(o, true, prm.mode, except, out));
            if (dz.chkDoDevazPatch(e) == SMD_OK)
                result |= passOn(dz.setDoDevazPatch(e, post, &saved, prm.mode, except, out));
        }
    } else {
        // With the pair flags already 0, each channel that still has a strip is released and
        // inserted again on its own, with its settings and its pre or post position.
        for (uint16_t ch : {e, o}) {
            const int strip = dz.stripOf(ch, &post);
            if (strip < 0)
                continue;
            dz.saveDoDevazBlock(strip, &saved);
            result |= passOn(dz.resetDoDevazPatch(ch, true, prm.mode, except, out));
            result |= passOn(dz.setDoDevazPatch(ch, post, &saved, prm.mode, except, out));
        }
    }
    out.block |= SMD_BLOCK_STRIP;
    // Must follow the copy: if o held the only solo, pairing replaced it with e's 0 and the
    // overall flag has to drop.
    updateSoloActive(core, prm, out);
    return result;
}

// Mirrors the link switch to the partner channel. Switching it on for a paired channel also copies
// that channel's mix bus levels to the partner; switching it off leaves levels alone.
int32_t smd_SetPrmRelFaderLink(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out)
{
    T_MIXER* mx = core.Mixer();
    if (prm.channel >= SMD_INPUT_CH_NUM)
        return SMD_OK;
    const uint16_t c = prm.channel;
    // Flipping bit 0 gives the partner: 4 and 5 map to each other.
    const uint16_t p = c ^ 1u;
    const uint8_t link = prm.newValue != 0 ? 1 : 0;
    mx->ch[c].faderLink = link;
    if (mx->ch[p].faderLink != link) {
        mx->ch[p].faderLink = link;
        markRel(core, prm, ChFaderLinkOnf, p);
    }
    if (link && mx->ch[c].pair != 0) {
        std::memcpy(mx->ch[p].sendLevel, mx->ch[c].sendLevel, sizeof mx->ch[p].sendLevel);
        for (uint16_t item = ChSendMixBus1Level; item <= ChSendMixBus4Level; ++item) {
            markRel(core, prm, item, c);
            markRel(core, prm, item, p);
        }
    }
    out.task |= SMD_TASK_MASK;
    out.block |= kBlocksChannel;
    return SMD_OK;
}

// A mode or rate change first clears the solos of channels that no longer exist, since a solo left
// there would hold SysSoloOnf on. Any other trigger only recomputes that flag.
int32_t smd_SetPrmRelSolo(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out)
{
    T_MIXER* mx = core.Mixer();
    if (prm.item == SysFsCode || prm.item == SysDigitalMode) {
        bool cleared = false;
        for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
            if (chkChEnable(c, mx->sys.digitalMode, mx->sys.fsCode))
                continue;
            for (int bus = 0; bus < SMD_MIXBUS_NUM; ++bus) {
                mx->ch[c].solo[bus] = 0;
                markRel(core, prm, static_cast<uint16_t>(ChSendMixBus1SoloOnf + bus), c);
            }
            cleared = true;
        }
        if (cleared)
            out.block |= SMD_BLOCK_CH_B;
    }
    out.task |= SMD_TASK_MASK;
    updateSoloActive(core, prm, out);
    return SMD_OK;
}

// Releases the strips of channels that the current mode and rate disable. Patch bytes are read
// afresh for each channel, so one whose insert is already gone is skipped.
int32_t smd_SetPrmRelDioSetting(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out)
{
    T_MIXER* mx = core.Mixer();
    CsmdDoDevaz dz(core);
    int32_t result = SMD_OK;
    for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
        const T_MIXER_CH& ch = mx->ch[c];
        if (chkChEnable(c, mx->sys.digitalMode, mx->sys.fsCode) || (ch.prePatch == 0 && ch.postPatch == 0))
            continue;
        result |= passOn(dz.resetDoDevazPatch(c, false, prm.mode, prm.except | SMD_EXCEPT_DERIVED, out));
    }
    out.task |= SMD_TASK_MASK;
    return result;
}

int32_t smd_SetPrmRelRevType(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out)
{
    // Selecting the same type again must not overwrite reverb values edited since the preset was
    // loaded.
    if (prm.newValue == prm.oldValue)
        return SMD_OK;
    T_MIXER_REV& rev = core.Mixer()->rev;
    if (prm.newValue < SMD_REV_TYPE_NUM) {
        const T_SMD_REV_PRESET& p = smdRevPresetTbl[prm.newValue];
        rev.time = p.time;
        rev.diff = p.diff;
        rev.iniDly = p.iniDly;
        rev.hpf = p.hpf;
        rev.lpf = p.lpf;
        rev.roomSize = p.roomSize;
        rev.highRatio = p.highRatio;
        rev.lowRatio = p.lowRatio;
        rev.decay = p.decay;
        rev.lowFreq = p.lowFreq;
    }
    for (uint16_t item = FxRevTime; item <= FxRevDecay; ++item)
        markRel(core, prm, item, 0);
    // FxRevLowFreq needs its own mark because id 115, the balance, lies between it and the decay,
    // and presets leave the balance alone.
    markRel(core, prm, FxRevLowFreq, 0);
    out.task |= SMD_TASK_MASK;
    out.block |= SMD_BLOCK_REV;
    return SMD_OK;
}

// Sets the 17 morph-controlled values of a strip by linear interpolation between two of its nine
// morph points, which lie 15 steps apart. A value of 50 gives position 3.33, a third of the way
// from point 3 to point 4.
int32_t smd_SetPrmRelMorph(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out)
{
    if (prm.channel >= SMD_STRIP_NUM)
        return SMD_OK;
    const uint16_t s = prm.channel;
    const uint32_t v = prm.newValue;
    const double pos = static_cast<double>(v) / 15.0;
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    int lo = i;
    int hi = i + 1;
    if (v == 0) {
        lo = hi = 0;
    } else if (i > 7) {
        // From 120 up, both ends are point 8; a ninth index would read the next strip's first
        // point. With equal ends the fraction has no effect.
        lo = hi = 8;
    }
    const uint16_t base = static_cast<uint16_t>(s * SMD_MORPH_POINT_NUM);
    for (int k = 0; k < SMD_MORPH_PRM_NUM; ++k) {
        uint32_t a = 0;
        uint32_t b = 0;
        core.ReadValue(smdMorphPointItemTbl[k], static_cast<uint16_t>(base + lo), 0, &a);
        core.ReadValue(smdMorphPointItemTbl[k], static_cast<uint16_t>(base + hi), 0, &b);
        const double x = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * f;
        // The fraction is dropped, not rounded: a third of the way from 10 to 20 gives 13.
        int64_t value = static_cast<int64_t>(std::trunc(x));
        // Limits come from the strip item, not the morph point, because the result is stored in
        // the strip.
        const T_SMD_ITEM& item = smdItemTbl[smdMorphStripItemTbl[k]];
        if (value < item.min.SLNG)
            value = item.min.SLNG;
        if (value > item.max.SLNG)
            value = item.max.SLNG;
        core.PutValue(item.uid, s, 0, static_cast<uint32_t>(value));
        markRel(core, prm, item.uid, s);
    }
    out.task |= SMD_TASK_MASK;
    out.block |= SMD_BLOCK_STRIP;
    return SMD_OK;
}
