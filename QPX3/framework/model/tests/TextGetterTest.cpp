// Every text getter called through QRP_GetText with an exact-size buffer:
// AddressSanitizer catches a terminator written one past the array.
#include "framework/model/QRP_Text.h"
#include "framework/model/YConvProc.h"
#include "framework/model/YFile.h"
#include "framework/model/YParameterStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The nullptr ends the list, so Band has the items 0 to 2.
const char* kItems[] = {"Low", "Mid", "High", nullptr};
const QRP_ConvProcTable kLinear = {Float2Str5_2, LinearConvQPXtoYLIB, LinearConvYLIBtoQPX};
const QRP_ParameterDefine kDefines[] = {
    {0, 0.0f, 10.0f, 0.0f, "Threshold", "dB", &kLinear, nullptr, 0, 0},
    {1, 0.0f, 0.0f, 0.0f, "Band", "", &kLinear, kItems, 0, 0},
};
const float kValues[] = {5.0f, 2.0f};
const QRP_BankDefine kBanks[] = {{"Default program", kValues}};

TEST(TextGetters, ExactSizeBuffersHoldLengthPlusTerminator)
{
    YParameterStorageBase s;
    s.Create(kDefines, kBanks, 1, 2);

    // Five bytes give a length of four, so "Threshold" is cut to "Thre" and the terminator takes
    // the last byte. The arrays below follow the same rule, each one too short for its full text.
    char four[5];
    QRP_GetText(four, [&](char* t, long n) { s.GetParameterName(0, t, n); });
    EXPECT_STREQ(four, "Thre");
    char one[2];
    QRP_GetText(one, [&](char* t, long n) { s.GetParameterLabel(0, t, n); });
    EXPECT_STREQ(one, "d");
    char program[8];
    QRP_GetText(program, [&](char* t, long n) { s.GetProgramName(t, n); });
    EXPECT_STREQ(program, "Default");
    char display[3];
    QRP_GetText(display, [&](char* t, long n) { s.GetParameterDisplay(0, t, n); });
    EXPECT_STREQ(display, " 5"); // "%5.2f" gives " 5.00"
    char item[3];
    QRP_GetText(item, [&](char* t, long n) { s.GetItemName(1, 2, t, n); });
    EXPECT_STREQ(item, "Hi");

    YFileSpec spec;
    spec.SetFullPath("/tmp/some/file.name");
    char path[6];
    QRP_GetText(path, [&](char* t, long n) { spec.GetFullPath(t, n); });
    EXPECT_STREQ(path, "/tmp/");
    char name[5];
    QRP_GetText(name, [&](char* t, long n) { spec.GetFileName(t, n); });
    EXPECT_STREQ(name, "file");
    char parent[4];
    QRP_GetText(parent, [&](char* t, long n) { spec.GetParentDirPath(t, n); });
    EXPECT_STREQ(parent, "/tm");
    // The extension comes without its dot, so "name" is cut to "na".
    char extension[3];
    QRP_GetText(extension, [&](char* t, long n) { spec.GetExtension(t, n); });
    EXPECT_STREQ(extension, "na");
}

TEST(TextGetters, HeapBufferOfLengthPlusOne)
{
    // Heap memory: ASan's redzone is right after the last byte.
    YParameterStorageBase s;
    s.Create(kDefines, kBanks, 1, 2);
    std::unique_ptr<char[]> text(new char[5]);
    // Called directly, the getter takes the length without the terminator, so 4 needs a buffer of
    // 5.
    s.GetParameterName(0, text.get(), 4);
    EXPECT_EQ(text[4], 0);
    EXPECT_EQ(std::strncmp(text.get(), "Thre", 4), 0);
}

TEST(TextGetters, NothingWrittenForBadArguments)
{
    YParameterStorageBase s;
    s.Create(kDefines, kBanks, 1, 2);
    // The x characters reveal any write, even a lone terminator, and the final 0 keeps the
    // comparison within the array.
    char text[4] = {'x', 'x', 'x', 0};
    // In turn: a length of 0, a parameter index out of range, item 3 of a list that ends at 2, and
    // a null buffer, where returning at all is the test.
    s.GetParameterName(0, text, 0);
    s.GetParameterName(9, text, 3);
    s.GetItemName(1, 3, text, 3);
    s.GetParameterName(0, nullptr, 3);
    EXPECT_STREQ(text, "xxx");
}

} // namespace
