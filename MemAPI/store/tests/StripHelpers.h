// Strip-assignment helpers for tests: signatures that show which strip data
// a channel holds, and the packing invariant.
#pragma once

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace strip_test {

constexpr SMD_FX_TYPE_CATEGORY kStrip = SMD_FX_TYPE_CHANNEL_STRIP;

inline int32_t assign(TestStore& s, uint16_t ch, bool post = false)
{
    return s.api().SetFxPatch(kStrip, ch, post ? SMD_FX_INSERT_POST : SMD_FX_INSERT_PRE);
}
inline int32_t removeStrip(TestStore& s, uint16_t ch) { return s.api().ResetFxPatch(kStrip, ch); }
inline int32_t check(TestStore& s, uint16_t ch) { return s.api().ChkFxPatch(kStrip, ch); }

// Strip k of a channel from its patch fields (post first), -1 for none.
inline int stripOf(TestStore& s, uint16_t ch)
{
    const T_MIXER_CH& r = s.mx().ch[ch];
    const uint8_t patch = r.postPatch ? r.postPatch : r.prePatch;
    return patch ? patch - 1 : -1;
}

// Writes a signature into all three records of strip k.
inline void sign(TestStore& s, int k, uint16_t sig)
{
    T_MIXER& mx = s.mx();
    mx.compEq[k].drive = static_cast<uint8_t>(sig % 200);
    mx.morph[k * 9 + 4].attack = static_cast<uint16_t>(1000 + sig);
    mx.morphSystem[k].name[5] = static_cast<int8_t>(sig & 0x7F);
    mx.morphSystem[k].name[6] = static_cast<int8_t>(sig >> 7);
}

// The signature of strip k, or -1 when its three records disagree.
inline int signatureOf(TestStore& s, int k)
{
    const T_MIXER& mx = s.mx();
    const int sig = (mx.morphSystem[k].name[5] & 0x7F) | (mx.morphSystem[k].name[6] << 7);
    if (mx.morph[k * 9 + 4].attack != 1000 + sig || mx.compEq[k].drive != sig % 200)
        return -1;
    return sig;
}

// Strips are packed, pairs first on adjacent strips with their stereo link
// on, single channels after them; every holder is available and a paired
// holder's partner holds too.
inline testing::AssertionResult packed(TestStore& s)
{
    const T_MIXER& mx = s.mx();
    int owner[SMD_STRIP_NUM];
    bool post[SMD_STRIP_NUM] = {};
    for (int& o : owner)
        o = -1;
    for (int ch = 0; ch < SMD_INPUT_CH_NUM; ++ch) {
        const T_MIXER_CH& r = mx.ch[ch];
        if (r.prePatch && r.postPatch)
            return testing::AssertionFailure() << "channel " << ch << " has both patches";
        const uint8_t patch = r.postPatch ? r.postPatch : r.prePatch;
        if (!patch)
            continue;
        if (patch > SMD_STRIP_NUM)
            return testing::AssertionFailure() << "channel " << ch << " patch " << int(patch);
        if (owner[patch - 1] >= 0)
            return testing::AssertionFailure() << "strip " << patch - 1 << " held twice";
        if (!chkChEnable(static_cast<uint16_t>(ch), mx.sys.digitalMode, mx.sys.fsCode))
            return testing::AssertionFailure() << "unavailable channel " << ch << " holds a strip";
        owner[patch - 1] = ch;
        post[patch - 1] = r.postPatch != 0;
    }
    int n = 0;
    while (n < SMD_STRIP_NUM && owner[n] >= 0)
        ++n;
    for (int k = n; k < SMD_STRIP_NUM; ++k) {
        if (owner[k] >= 0)
            return testing::AssertionFailure() << "gap before strip " << k;
    }
    int k = 0;
    while (k < n && mx.ch[owner[k]].pair) {
        const int e = owner[k];
        if (e % 2 != 0 || k + 1 >= n || owner[k + 1] != e + 1 || !mx.ch[e + 1].pair)
            return testing::AssertionFailure() << "pair at strip " << k << " is not even+odd";
        if (post[k] != post[k + 1])
            return testing::AssertionFailure() << "pair at strip " << k << " split between points";
        if (!mx.compEq[k].stereoLink || !mx.compEq[k + 1].stereoLink)
            return testing::AssertionFailure() << "pair at strip " << k << " without stereo link";
        k += 2;
    }
    for (; k < n; ++k) {
        if (mx.ch[owner[k]].pair)
            return testing::AssertionFailure() << "paired channel " << owner[k] << " among the singles";
        if (mx.compEq[k].stereoLink)
            return testing::AssertionFailure() << "single strip " << k << " with stereo link";
    }
    return testing::AssertionSuccess();
}

}  // namespace strip_test
