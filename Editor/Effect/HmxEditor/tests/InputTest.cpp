// Qt's input mapped to the framework's codes.
#include "YM7QEventImp.h"

#include <gtest/gtest.h>

namespace {

TEST(InputTest, WheelStepsTruncateTowardZeroAndTurnHorizontal)
{
    struct Case {
        int delta;
        bool horizontal;
        long steps;
    } const cases[] = {
        {119, false, 0}, {120, false, 1}, {-119, false, 0}, {-121, false, -1},
        {360, false, 3}, {-240, true, 2}, {240, true, -2},  {119, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YM7QInput::wheelSteps(c.delta, c.horizontal), c.steps) << c.delta << " " << c.horizontal;
}

TEST(InputTest, ControlIsTheCommandBitAndMetaTheControlBit)
{
    struct Case {
        Qt::KeyboardModifiers qt;
        long framework;
    } const cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, kQRP_ModShift},
        {Qt::MetaModifier, kQRP_ModControl},
        {Qt::AltModifier, kQRP_ModOption},
        {Qt::ControlModifier, kQRP_ModCommand},
        {Qt::ControlModifier | Qt::ShiftModifier, kQRP_ModCommand | kQRP_ModShift},
        {Qt::KeypadModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YM7QInput::modifiers(c.qt), c.framework) << int(c.qt);
}

TEST(InputTest, ButtonsMapLeftMiddleRight)
{
    EXPECT_EQ(YM7QInput::buttons(Qt::LeftButton), kQRP_ButtonPrimary);
    EXPECT_EQ(YM7QInput::buttons(Qt::MiddleButton), kQRP_ButtonMiddle);
    EXPECT_EQ(YM7QInput::buttons(Qt::RightButton), kQRP_ButtonSecondary);
    EXPECT_EQ(YM7QInput::buttons(Qt::LeftButton | Qt::RightButton), kQRP_ButtonPrimary | kQRP_ButtonSecondary);
    EXPECT_EQ(YM7QInput::buttons(Qt::BackButton), 0);
}

TEST(InputTest, KeysMapToFrameworkCodes)
{
    struct Case {
        int key;
        long code;
    } const cases[] = {
        {Qt::Key_Backspace, 1}, {Qt::Key_Clear, 2},   {Qt::Key_Delete, 3}, {Qt::Key_End, 4},    {Qt::Key_Enter, 5},
        {Qt::Key_Escape, 6},    {Qt::Key_Help, 7},    {Qt::Key_Home, 8},   {Qt::Key_Insert, 9}, {Qt::Key_PageDown, 10},
        {Qt::Key_PageUp, 11},   {Qt::Key_Return, 12}, {Qt::Key_Space, 13}, {Qt::Key_Tab, 14},   {Qt::Key_Left, 15},
        {Qt::Key_Up, 16},       {Qt::Key_Right, 17},  {Qt::Key_Down, 18},  {Qt::Key_0, 19},     {Qt::Key_9, 28},
        {Qt::Key_Equal, 29},    {Qt::Key_Plus, 30},   {Qt::Key_Minus, 31}, {Qt::Key_Asterisk, 32},
        {Qt::Key_Slash, 33},    {Qt::Key_Period, 34}, {Qt::Key_Comma, 35}, {Qt::Key_F1, 36},    {Qt::Key_F16, 51},
        {Qt::Key_A, 0},         {Qt::Key_F17, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YM7QInput::keyCode(c.key), c.code) << std::hex << c.key;
}

}  // namespace
