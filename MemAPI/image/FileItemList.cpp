/*
 * Holds the constant item lists that fix which items an image contains and in what order. The
 * codec reads a list from top to bottom, and a repeat row sets the channel count for the items up
 * to the next repeat row. Row order is therefore byte order in the written image: moving a row
 * changes the format. Rows that several lists share are kept as macros so that the lists cannot
 * drift apart, and the scene list also decides what counts as a scene parameter.
 */
#include "FileItemList.h"

// R(28) becomes kind 0x8000001C: the marker bit with the channel count in the low 16 bits. Its uid
// is 0, which is also a real item id, so code must test the kind before it looks at the uid.
#define R(n) T_FILE_ITEM{kFileItemRepeat | (n), 0}
#define I(id) T_FILE_ITEM{kFileItemOne, (id)}
#define END T_FILE_ITEM{kFileItemEnd, 0}

// Runs that several lists share.

// Morph systems and morph points: the whole "MorphingTable".
#define MORPH_ROWS                                                                                              \
    R(8),                                                                                                       \
    I(125), I(126),                                                                                             \
    R(72),                                                                                                      \
    I(127), I(128), I(129), I(130), I(131), I(132), I(133), I(134), I(135), I(136), I(137), I(138),             \
    I(139), I(140), I(141), I(142), I(143)

// The channel strips, the morph value in second place.
#define STRIP_ROWS                                                                                              \
    R(8),                                                                                                       \
    I(82), I(94), I(83), I(84), I(85), I(86), I(87), I(88), I(89), I(90), I(91), I(92),                         \
    I(93), I(95), I(96), I(97), I(98), I(99), I(100), I(101), I(102), I(103)

// What every scene list begins with: input channels, DAW returns, morph
// data, strips, reverb, masters.
#define SCENE_HEAD_ROWS                                                                                         \
    R(28),                                                                                                      \
    I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9), I(10), I(11),                                   \
    I(12), I(13), I(14), I(15), I(16), I(17), I(18), I(19), I(20), I(21), I(22), I(23),                         \
    I(24),                                                                                                      \
    R(1),                                                                                                       \
    I(25), I(26), I(27), I(28), I(29), I(30), I(31), I(32), I(33), I(34), I(35), I(36),                         \
    I(37), I(38), I(39), I(40),                                                                                 \
    MORPH_ROWS,                                                                                                 \
    STRIP_ROWS,                                                                                                 \
    R(1),                                                                                                       \
    I(104), I(105), I(106), I(107), I(108), I(109), I(110), I(111), I(112), I(113), I(114), I(115),             \
    I(116), I(117), I(118), I(119), I(120), I(121), I(122), I(123), I(124),                                     \
    R(1),                                                                                                       \
    I(44), I(45), I(46), I(47), I(48), I(49), I(50), I(51), I(52), I(53), I(54), I(55)

// The R(1) before item 72 repeats the count already in force, but it is not redundant: each repeat
// row is written to the directory as a marker of its own, so dropping it would change the image's
// bytes.
const T_FILE_ITEM fileItemMemoryTbl_CurrentScene[] = {
    SCENE_HEAD_ROWS,
    R(1),
    I(72),
    END,
};

// The scene, then every patch, the system settings and the head amps.
const T_FILE_ITEM fileItemMemoryTbl_AllData[] = {
    SCENE_HEAD_ROWS,
    R(1),
    I(56), I(57), I(58), I(59), I(60), I(61), I(62), I(63), I(64), I(65), I(66), I(67),
    I(68), I(69), I(70), I(71), I(72),
    R(1),
    I(73), I(74), I(75), I(76), I(77), I(78), I(79), I(80),
    R(4),
    I(81),
    END,
};

// The shared rows bring their own repeat markers, so they can stand first in a list or follow
// another run. Items 125 and 126 are written for 8 channels and 127 to 143 for 72 channels.
const T_FILE_ITEM morphfileItemMemoryTbl[] = {
    MORPH_ROWS,
    END,
};

// Takes seven of the input channel items but the full morph and strip runs. A reader gets along
// with this shorter list because an image carries its own directory and is not read by the list.
const T_FILE_ITEM fileItemMemoryTbl_CustomPane[] = {
    R(28),
    I(0), I(2), I(3), I(4), I(5), I(6), I(20),
    MORPH_ROWS,
    STRIP_ROWS,
    END,
};
#undef SCENE_HEAD_ROWS
#undef STRIP_ROWS
#undef MORPH_ROWS
#undef R
#undef I
#undef END

// Scans the list up to its end row, so the answer follows the table with no second list to
// maintain. Item 72 is a scene parameter, while 56 to 71, which only the "All" list holds, are
// not. Repeat rows are passed over so that their uid of 0 is not taken for item 0.
bool smd_IsScenePrm(uint16_t uid) {
    for (const T_FILE_ITEM* row = fileItemMemoryTbl_CurrentScene; row->kind != kFileItemEnd; ++row) {
        if (!smd_IsRepeatRow(*row) && row->uid == uid) {
            return true;
        }
    }
    return false;
}
