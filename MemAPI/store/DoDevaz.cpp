/*
 * Assigns channels to the eight strips and takes them away again. The set and reset operations
 * build a strip map from the channels' patch fields, edit it as an ordered SlotList whose slots
 * remember where their data was, and hand the list to applyStrips, which moves the data, rewrites
 * the patch fields and marks what changed. The smd_ functions at the end run an operation through
 * runLocked, which takes the core's lock and passes the collected bits on. The CsmdDoDevaz methods
 * don't take that lock themselves, so a direct caller has to hold it.
 */
#include "DoDevaz.h"

#include "CsmdCore.h"
#include "CsmdExModel.h"
#include "ItemTable.h"
#include "Relation.h"
#include "SmdDefs.h"

#include <cstring>

namespace {

constexpr uint32_t kStripBlocks = SMD_BLOCK_CH_A | SMD_BLOCK_STRIP | SMD_BLOCK_MORPH | SMD_BLOCK_MORPHSYS;

// Where a strip's data comes from after an operation.
enum : int {
    kFromSaved = -1,  // newly assigned: the caller's data, or factory data
    kFreed = -2,      // freed at the top: factory data
};

// The index in the list is the strip a slot will have afterwards, and source is the strip its data
// had before: source 5 at index 4 moves strip 5's data to strip 4.
struct Slot {
    uint16_t channel;
    bool post;
    int source;  // strip index before the operation, or kFromSaved / kFreed
};

// The eight strips as an ordered list that operations edit; it never holds
// more than eight slots, so no operation can reach past the last strip.
struct SlotList {
    Slot slot[SMD_STRIP_NUM + 2];
    int count = 0;

    void erase(int i)
    {
        // Closing the gap is what keeps the strips packed after a removal.
        for (int j = i; j + 1 < count; ++j)
            slot[j] = slot[j + 1];
        --count;
    }
    void insert(int pos, const Slot& s)
    {
        // Runs from the top down so that no slot is overwritten before it has been copied. The
        // count isn't checked, so the caller makes room first.
        for (int j = count; j > pos; --j)
            slot[j] = slot[j - 1];
        slot[pos] = s;
        ++count;
    }
};

bool sameBlock(const T_SMD_DODEVAZ_BLOCK& a, const T_SMD_DODEVAZ_BLOCK& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

void CsmdDoDevaz::saveDoDevazBlock(int strip, T_SMD_DODEVAZ_BLOCK* out) const
{
    const T_MIXER* mx = core_.Mixer();
    std::memcpy(&out->compEq, &mx->compEq[strip], sizeof out->compEq);
    std::memcpy(&out->system, &mx->morphSystem[strip], sizeof out->system);
    // Each strip owns nine consecutive morph points, so strip 2 has points 18 to 26.
    std::memcpy(out->points, &mx->morph[strip * SMD_MORPH_POINT_NUM], sizeof out->points);
}

void CsmdDoDevaz::loadDoDevazBlock(int strip, const T_SMD_DODEVAZ_BLOCK& in)
{
    T_MIXER* mx = core_.Mixer();
    std::memcpy(&mx->compEq[strip], &in.compEq, sizeof in.compEq);
    std::memcpy(&mx->morphSystem[strip], &in.system, sizeof in.system);
    std::memcpy(&mx->morph[strip * SMD_MORPH_POINT_NUM], in.points, sizeof in.points);
}

void CsmdDoDevaz::copyDoDevazBlock(int from, int to)
{
    if (from == to)
        return;
    T_SMD_DODEVAZ_BLOCK block;
    saveDoDevazBlock(from, &block);
    loadDoDevazBlock(to, block);
}

void CsmdDoDevaz::initDoDevazBlock(int strip)
{
    T_MIXER* mx = core_.Mixer();
    for (int p = 0; p < SMD_MORPH_POINT_NUM; ++p)
        mx->morph[strip * SMD_MORPH_POINT_NUM + p] = smd_MdtInitTbl[p];
    mx->morphSystem[strip] = smd_MdtInitName;
    T_MIXER_COMP_EQ& rec = mx->compEq[strip];
    rec.morphValue = static_cast<uint8_t>(smdItemTbl[FxMorphValue].def.ULNG);
    rec.compBypass = static_cast<uint8_t>(smdItemTbl[FxCompBypass].def.ULNG);
    rec.drive = static_cast<uint8_t>(smdItemTbl[FxCompDrive].def.ULNG);
    rec.eqBypass = static_cast<uint8_t>(smdItemTbl[FxEqBypass].def.ULNG);
    // Has to come last, because it works from the first morph point filled in above.
    smd_MorphToStrip(mx->morph[strip * SMD_MORPH_POINT_NUM], rec);
}

void CsmdDoDevaz::buildStripMap(T_SMD_STRIP_MAP* map) const
{
    for (int k = 0; k < SMD_STRIP_NUM; ++k) {
        map->channel[k] = SMD_STRIP_FREE;
        map->post[k] = false;
    }
    const T_MIXER* mx = core_.Mixer();
    // Ascending order decides who is the first claimant: of two channels naming one strip, the
    // lower number gets it.
    for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
        const T_MIXER_CH& ch = mx->ch[c];
        const bool post = ch.postPatch != 0;
        // The post-fader patch wins when both fields are set: prePatch 2 with postPatch 5 claims
        // strip index 4 and leaves index 1 unclaimed.
        const uint8_t patch = post ? ch.postPatch : ch.prePatch;
        if (patch == 0 || patch > SMD_STRIP_NUM)
            continue;
        const int k = patch - 1;
        // A second claim on an occupied strip (written directly, not by
        // these operations) is left alone: the strip and its data stay with
        // the first claimant.
        if (map->channel[k] == SMD_STRIP_FREE) {
            map->channel[k] = c;
            map->post[k] = post;
        }
    }
}

int CsmdDoDevaz::stripOf(uint16_t channel, bool* post) const
{
    T_SMD_STRIP_MAP map;
    buildStripMap(&map);
    for (int k = 0; k < SMD_STRIP_NUM; ++k) {
        if (map.channel[k] == channel) {
            if (post)
                *post = map.post[k];
            return k;
        }
    }
    return -1;
}


namespace {

int freeCount(const T_SMD_STRIP_MAP& map)
{
    int n = 0;
    for (uint16_t c : map.channel)
        n += c == SMD_STRIP_FREE ? 1 : 0;
    return n;
}

// The channel must be a real input channel, which the callers check first; SMD_STRIP_FREE would
// match the first free strip.
int findStrip(const T_SMD_STRIP_MAP& map, uint16_t channel)
{
    for (int k = 0; k < SMD_STRIP_NUM; ++k) {
        if (map.channel[k] == channel)
            return k;
    }
    return -1;
}

bool available(const T_MIXER* mx, uint16_t channel)
{
    return channel < SMD_INPUT_CH_NUM && chkChEnable(channel, mx->sys.digitalMode, mx->sys.fsCode);
}

// Puts the strips in the order of `list`, moving each strip's data with it,
// rewrites the patch fields of every channel from the result, and marks
// every strip and patch field that changed.
void applyStrips(CsmdCore& core, CsmdDoDevaz& dz, const T_SMD_STRIP_MAP& before, const SlotList& list,
                 const T_SMD_DODEVAZ_BLOCK* saved, uint8_t newLink, uint16_t mode, uint32_t except,
                 T_SMD_COLLECT& collect)
{
    T_MIXER* mx = core.Mixer();
    // All eight blocks are copied before the first one is written, because moving strips overwrite
    // each other. If strip 0 goes to 1 and strip 1 to 2, copying in place would put strip 0's data
    // into both. The copies also serve the change test below.
    T_SMD_DODEVAZ_BLOCK old[SMD_STRIP_NUM];
    for (int k = 0; k < SMD_STRIP_NUM; ++k)
        dz.saveDoDevazBlock(k, &old[k]);

    T_SMD_STRIP_MAP after;
    // Reads exactly eight slots, so every caller has to bring the list back to eight entries
    // first.
    for (int k = 0; k < SMD_STRIP_NUM; ++k) {
        const Slot& s = list.slot[k];
        after.channel[k] = s.channel;
        after.post[k] = s.post;
        if (s.source >= 0) {
            if (s.source != k)
                dz.loadDoDevazBlock(k, old[s.source]);
        } else if (s.source == kFromSaved) {
            if (saved)
                dz.loadDoDevazBlock(k, *saved);
            else
                dz.initDoDevazBlock(k);
            // Set after the block is loaded, so a link value inside the saved data doesn't
            // survive; the new assignment decides it.
            mx->compEq[k].stereoLink = newLink;
        } else {
            dz.initDoDevazBlock(k);
        }
    }

    // Strips: every one whose occupant, insert point or data changed.
    for (int k = 0; k < SMD_STRIP_NUM; ++k) {
        T_SMD_DODEVAZ_BLOCK now;
        dz.saveDoDevazBlock(k, &now);
        const bool moved = before.channel[k] != after.channel[k] ||
                           (after.channel[k] != SMD_STRIP_FREE && before.post[k] != after.post[k]);
        if (!moved && sameBlock(old[k], now))
            continue;
        // Marks the whole strip and not single fields. The loop relies on the item ids from
        // FxStereoLinkOnf to FxEqPeqGain being consecutive.
        for (uint16_t item = FxStereoLinkOnf; item <= FxEqPeqGain; ++item)
            core.Mark(item, static_cast<uint32_t>(k), mode, except);
        core.Mark(MorphSystemId, static_cast<uint32_t>(k), mode, except);
        core.Mark(MorphSystemName, static_cast<uint32_t>(k), mode, except);
        for (int p = 0; p < SMD_MORPH_POINT_NUM; ++p) {
            for (uint16_t item = MorphCompAttack; item <= MorphEqPeqGain; ++item)
                core.Mark(item, static_cast<uint32_t>(k * SMD_MORPH_POINT_NUM + p), mode, except);
        }
    }

    // Patch fields of every channel follow the new map; this also drops
    // claims the map did not honour.
    for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
        uint8_t pre = 0;
        uint8_t post = 0;
        const int k = findStrip(after, c);
        // The other field stays 0, so a channel ends up with at most one patch. Strip index 4 is
        // stored as 5.
        if (k >= 0)
            (after.post[k] ? post : pre) = static_cast<uint8_t>(k + 1);
        T_MIXER_CH& ch = mx->ch[c];
        if (ch.prePatch != pre) {
            ch.prePatch = pre;
            core.Mark(ChFxInsPrePatch, c, mode, except);
        }
        if (ch.postPatch != post) {
            ch.postPatch = post;
            core.Mark(ChFxInsPostPatch, c, mode, except);
        }
    }
    collect.task |= SMD_TASK_MASK;
    collect.block |= kStripBlocks;
}

SlotList listOf(const T_SMD_STRIP_MAP& map)
{
    SlotList list;
    for (int k = 0; k < SMD_STRIP_NUM; ++k)
        list.slot[list.count++] = Slot{map.channel[k], map.post[k], k};
    return list;
}

}  // namespace

int32_t CsmdDoDevaz::chkDoDevazPatch(uint16_t channel)
{
    const T_MIXER* mx = core_.Mixer();
    if (!available(mx, channel))
        return SMD_ERR_FX_PATCH;
    T_SMD_STRIP_MAP map;
    buildStripMap(&map);
    const bool paired = mx->ch[channel].pair != 0;
    // XOR with 1 gives the partner, 6 for 7 and 7 for 6. A channel that already holds a strip is
    // refused here, although setDoDevazPatch would still move it to the other insert point.
    if (findStrip(map, channel) >= 0 || (paired && findStrip(map, channel ^ 1u) >= 0))
        return SMD_ERR_FX_PATCH;
    return freeCount(map) < (paired ? 2 : 1) ? SMD_ERR_FX_NO_FREE : SMD_OK;
}

int32_t CsmdDoDevaz::setDoDevazPatch(uint16_t channel, bool post, const T_SMD_DODEVAZ_BLOCK* saved,
                                     uint16_t mode, uint32_t except, T_SMD_COLLECT& collect)
{
    T_MIXER* mx = core_.Mixer();
    if (!available(mx, channel))
        return SMD_ERR_FX_PATCH;
    const bool paired = mx->ch[channel].pair != 0;
    const uint16_t e = channel & ~1u;
    const uint16_t o = e + 1;
    T_SMD_STRIP_MAP before;
    buildStripMap(&before);
    SlotList list = listOf(before);

    const int held = findStrip(before, channel);
    if (held >= 0) {
        if (before.post[held] == post)
            return SMD_ERR_FX_PATCH;
        // Holding a strip at the other point: move the patch, not the strip.
        for (uint16_t c : {paired ? e : channel, paired ? o : channel}) {
            const int k = findStrip(before, c);
            // The list is still unedited, so the strip index is also the list index. A partner
            // without a strip is skipped.
            if (k >= 0)
                list.slot[k].post = post;
        }
        applyStrips(core_, *this, before, list, nullptr, 0, mode, except, collect);
        return SMD_OK;
    }

    if (paired && findStrip(before, channel ^ 1u) >= 0)
        return SMD_ERR_FX_PATCH;
    const int need = paired ? 2 : 1;
    if (freeCount(before) < need)
        return SMD_ERR_FX_NO_FREE;

    // Drop the highest free strips to make room, then insert after the last
    // strip of a pair.
    for (int dropped = 0, i = list.count - 1; dropped < need && i >= 0; --i) {
        // With a pair on strips 0 and 1 and a single channel on 2, a new pair drops free strips 7
        // and 6 and goes in at 2 and 3; the single channel moves to strip 4 with its data.
        if (list.slot[i].channel == SMD_STRIP_FREE) {
            list.erase(i);
            ++dropped;
        }
    }
    // Without any pair the position stays 0, so a new single channel goes in front of the existing
    // ones. The range test below keeps free slots from indexing the channel array.
    int pos = 0;
    for (int i = 0; i < list.count; ++i) {
        const uint16_t c = list.slot[i].channel;
        if (c < SMD_INPUT_CH_NUM && mx->ch[c].pair != 0)
            pos = i + 1;
    }
    if (paired) {
        list.insert(pos, Slot{e, post, kFromSaved});
        list.insert(pos + 1, Slot{o, post, kFromSaved});
    } else {
        list.insert(pos, Slot{channel, post, kFromSaved});
    }
    applyStrips(core_, *this, before, list, saved, paired ? 1 : 0, mode, except, collect);
    return SMD_OK;
}

int32_t CsmdDoDevaz::resetDoDevazPatch(uint16_t channel, bool asSingle, uint16_t mode, uint32_t except,
                                       T_SMD_COLLECT& collect)
{
    if (channel >= SMD_INPUT_CH_NUM)
        return SMD_ERR_FX_NO_STRIP;
    T_MIXER* mx = core_.Mixer();
    T_SMD_STRIP_MAP before;
    buildStripMap(&before);
    SlotList list = listOf(before);

    if (findStrip(before, channel) < 0) {
        // A claim the map does not honour names no strip of this channel:
        // drop the claim, move nothing.
        const T_MIXER_CH& ch = mx->ch[channel];
        if (ch.prePatch == 0 && ch.postPatch == 0)
            return SMD_ERR_FX_NO_STRIP;
        applyStrips(core_, *this, before, list, nullptr, 0, mode, except, collect);
        return SMD_OK;
    }

    const bool paired = mx->ch[channel].pair != 0 && !asSingle;
    const uint16_t first = paired ? (channel & ~1u) : channel;
    // For a single removal both names are the same channel, so the test in the loop matches just
    // that one.
    const uint16_t second = paired ? first + 1 : channel;
    int removed = 0;
    // Runs backwards, so that erase only shifts slots that were already looked at.
    for (int i = list.count - 1; i >= 0; --i) {
        const uint16_t c = list.slot[i].channel;
        if (c == first || c == second) {
            list.erase(i);
            ++removed;
        }
    }
    // Refills the list to the eight slots applyStrips reads. If strip 1 is freed, strips 2 to 7
    // move down to 1 to 6 and strip 7 gets factory data.
    for (int i = 0; i < removed; ++i)
        list.slot[list.count++] = Slot{SMD_STRIP_FREE, false, kFreed};
    applyStrips(core_, *this, before, list, nullptr, 0, mode, except, collect);
    return SMD_OK;
}

namespace {

// Runs one operation under the lock and adds what it changed to the
// accumulators.
template <class Op>
int32_t runLocked(CsmdCore& core, uint16_t mode, Op op)
{
    if (!core.IsValid())
        return SMD_ERR_ITEM;
    core.Lock();
    CsmdDoDevaz dz(core);
    T_SMD_COLLECT collect;
    const int32_t r = op(dz, collect);
    // Done before the unlock, so the change and its report reach other users of the lock together.
    core.AddCollected(mode, collect);
    core.Unlock();
    return r;
}

}  // namespace

int32_t smd_SetFxPatch(CsmdCore& core, SMD_FX_TYPE_CATEGORY type, uint16_t channel,
                       SMD_FX_INSERT_POINT_CATEGORY point, uint16_t mode, uint32_t except)
{
    if (type != SMD_FX_TYPE_CHANNEL_STRIP)
        return SMD_ERR_SELECTOR;
    return runLocked(core, mode, [&](CsmdDoDevaz& dz, T_SMD_COLLECT& c) {
        // Any insert point other than SMD_FX_INSERT_PRE counts as post-fader.
        return dz.setDoDevazPatch(channel, point != SMD_FX_INSERT_PRE, nullptr, mode, except, c);
    });
}

int32_t smd_ResetFxPatch(CsmdCore& core, SMD_FX_TYPE_CATEGORY type, uint16_t channel, uint16_t mode,
                         uint32_t except)
{
    if (type != SMD_FX_TYPE_CHANNEL_STRIP)
        return SMD_ERR_SELECTOR;
    return runLocked(core, mode, [&](CsmdDoDevaz& dz, T_SMD_COLLECT& c) {
        return dz.resetDoDevazPatch(channel, false, mode, except, c);
    });
}

int32_t smd_ChkFxPatch(CsmdCore& core, SMD_FX_TYPE_CATEGORY type, uint16_t channel)
{
    if (type != SMD_FX_TYPE_CHANNEL_STRIP)
        return SMD_ERR_SELECTOR;
    return runLocked(core, 0, [&](CsmdDoDevaz& dz, T_SMD_COLLECT&) { return dz.chkDoDevazPatch(channel); });
}
