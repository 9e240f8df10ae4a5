// The memory image of the device's whole mixer and effect state. One
// T_MIXER is the template (gl_mixer) the item addresses point into; every
// store works on an image of its own with exactly this layout.
//
// Field order and widths follow the device memory; natural alignment. Item
// ids are given in brackets.
#pragma once

#include <cstddef>
#include <cstdint>

// Member counts of the channel arrays.
constexpr int SMD_INPUT_CH_NUM = 28;      // input channels
constexpr int SMD_STRIP_NUM = 8;          // channel strips (compressor, EQ, morph)
constexpr int SMD_HEADAMP_NUM = 4;        // head-amp bytes
constexpr int SMD_MORPH_POINT_NUM = 9;    // morph points per strip
constexpr int SMD_MORPH_NUM = SMD_STRIP_NUM * SMD_MORPH_POINT_NUM;  // 72
constexpr int SMD_MORPH_SYSTEM_NUM = SMD_STRIP_NUM;
constexpr int SMD_MIXBUS_NUM = 4;
constexpr int SMD_MORPH_ID_LEN = 4;
constexpr int SMD_MORPH_NAME_LEN = 256;

// One input channel [0-24]. Block 0x00001: pair .. postPatch; block 0x00002: the rest.
struct T_MIXER_CH {
    uint8_t pair;                           // [0] ChPairOnf
    uint8_t faderLink;                      // [1] ChFaderLinkOnf
    uint8_t phase;                          // [2] ChPhaseOnf
    uint8_t hpfOn;                          // [3] ChHpfOnf
    uint8_t hpfFreq;                        // [4] ChHpfFreq
    uint8_t prePatch;                       // [5] ChFxInsPrePatch: 0 none, k + 1 strip k
    uint8_t postPatch;                      // [6] ChFxInsPostPatch
    uint8_t solo[SMD_MIXBUS_NUM];           // [7-10]
    uint8_t sendOn[SMD_MIXBUS_NUM];         // [11-14]
    uint8_t sendLevel[SMD_MIXBUS_NUM];      // [16-19]
    int8_t sendPan[SMD_MIXBUS_NUM];         // [21-24]
    uint8_t fxBusOn;                        // [15]
    uint8_t fxBusLevel;                     // [20]
};

// DAW-return sends [25-43], block 0x00100.
struct T_MIXER_DAW {
    uint8_t solo[SMD_MIXBUS_NUM];           // [25-28]
    uint8_t on[SMD_MIXBUS_NUM];             // [29-32]
    uint8_t level[SMD_MIXBUS_NUM];          // [33-36]
    int8_t bal[SMD_MIXBUS_NUM];             // [37-40]
    uint8_t fxBusOn;                        // [41]
    uint8_t fxBusLevel;                     // [42]
    int8_t fxBusBal;                        // [43]
};

// One channel strip [82-103], block 0x00200.
struct T_MIXER_COMP_EQ {
    uint8_t stereoLink;                     // [82]
    uint8_t morphValue;                     // [94]
    uint8_t compBypass;                     // [83]
    uint8_t drive;                          // [84]
    uint16_t attack;                        // [85]
    uint16_t release;                       // [86]
    uint8_t ratio;                          // [87]
    uint8_t knee;                           // [88]
    uint8_t threshOfst;                     // [89]
    uint8_t makeupOfst;                     // [90]
    uint8_t scFreq;                         // [91]
    uint16_t scGain;                        // [92]
    uint8_t scQual;                         // [93]
    uint8_t eqBypass;                       // [95]
    uint8_t hsvFreq;                        // [96]
    uint16_t hsvGain;                       // [97]
    uint8_t midFreq;                        // [98]
    uint16_t midGain;                       // [99]
    uint8_t midQual;                        // [100]
    uint8_t lsvFreq;                        // [101]
    uint16_t lsvGain;                       // [102]
    uint16_t peqGain;                       // [103]
};

// Reverb [104-124], block 0x00400.
struct T_MIXER_REV {
    uint8_t bypass;                         // [104]
    uint8_t type;                           // [105] 0 Hall, 1 Room, 2 Plate
    uint8_t time;                           // [106]
    uint8_t diff;                           // [107]
    uint8_t iniDly;                         // [108]
    uint8_t hpf;                            // [109]
    uint8_t lpf;                            // [110]
    uint8_t roomSize;                       // [111]
    uint8_t highRatio;                      // [112]
    uint8_t lowRatio;                       // [113]
    uint8_t decay;                          // [114]
    uint8_t bal;                            // [115]
    uint8_t lowFreq;                        // [116]
    uint8_t mixBusOn[SMD_MIXBUS_NUM];       // [117-120]
    uint8_t mixBusLevel[SMD_MIXBUS_NUM];    // [121-124]
};

// Master [44-55], block 0x00800.
struct T_MIXER_MASTER {
    uint8_t on[SMD_MIXBUS_NUM];             // [44-47]
    uint8_t level[SMD_MIXBUS_NUM];          // [48-51]
    int8_t bal[SMD_MIXBUS_NUM];             // [52-55]
};

// Output patch [56-72], block 0x01000.
struct T_MIXER_PATCH {
    uint8_t lineOut[4];                     // [56-59]
    uint8_t digital[8];                     // [60-67]
    uint8_t headPhone[2];                   // [68-69]
    uint8_t dawMeter;                       // [70]
    uint8_t masterMeter;                    // [71]
    uint8_t fxSend;                         // [72]
};

// System [73-80], block 0x10000.
struct T_MIXER_SYSTEM {
    uint8_t lineOutLevel[4];                // [73-76]
    uint8_t digitalMode;                    // [77]
    uint8_t outputLevelKnob;                // [78] bit mask of line-output pairs
    uint8_t fsCode;                         // [79]
    uint8_t soloOnf;                        // [80] solo-active
};

// One morph system [125-126], block 0x40000.
struct T_MIXER_MORPH_SYSTEM {
    int8_t id[SMD_MORPH_ID_LEN];            // [125]
    int8_t name[SMD_MORPH_NAME_LEN];        // [126]
};

// One morph point [127-143], block 0x20000: the 17 morph-controlled strip
// values in the order of the strip record.
struct T_MIXER_MORPH {
    uint16_t attack;                        // [127]
    uint16_t release;                       // [128]
    uint8_t ratio;                          // [129]
    uint8_t knee;                           // [130]
    uint8_t threshOfst;                     // [131]
    uint8_t makeupOfst;                     // [132]
    uint8_t scFreq;                         // [133]
    uint16_t scGain;                        // [134]
    uint8_t scQual;                         // [135]
    uint8_t hsvFreq;                        // [136]
    uint16_t hsvGain;                       // [137]
    uint8_t midFreq;                        // [138]
    uint16_t midGain;                       // [139]
    uint8_t midQual;                        // [140]
    uint8_t lsvFreq;                        // [141]
    uint16_t lsvGain;                       // [142]
    uint16_t peqGain;                       // [143]
};

struct T_MIXER {
    T_MIXER_CH ch[SMD_INPUT_CH_NUM];
    T_MIXER_DAW daw;
    T_MIXER_COMP_EQ compEq[SMD_STRIP_NUM];
    T_MIXER_REV rev;
    T_MIXER_MASTER master;
    T_MIXER_PATCH patch;
    uint8_t headAmp[SMD_HEADAMP_NUM];       // [81] 48 V phantom power
    T_MIXER_SYSTEM sys;
    T_MIXER_MORPH_SYSTEM morphSystem[SMD_MORPH_SYSTEM_NUM];
    T_MIXER_MORPH morph[SMD_MORPH_NUM];     // point p of strip s is member s * 9 + p
};

// The template image. Item addresses point into it; nothing writes it.
extern const T_MIXER gl_mixer;

// Address of the template and the size every image is allocated with.
const void* smd_GetMixerAdr();
uint32_t smd_GetMixerSize();
