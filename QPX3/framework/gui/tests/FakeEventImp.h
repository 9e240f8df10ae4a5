// An event back-end whose state a test sets and whose cursor calls it records.
#pragma once

#include "framework/gui/YEvent.h"

#include <string>
#include <vector>

// The getters hand back the public fields as they stand, so a test may change them between calls.
// The calls list grows in call order and is not cleared here, so comparing the whole list also
// catches unexpected extra calls.
class FakeEventImp : public YEventImp {
public:
    YPoint mouse = {0, 0};
    long buttons = 0;
    long modifiers = 0;
    unsigned long time = 0;
    unsigned long doubleClick = 500;
    YPoint cursor = {0, 0};
    std::vector<std::string> calls;

    void GetMouseLocation(YPoint& p) override { p = mouse; }
    long GetMouseButtons() override { return buttons; }
    long GetModifiers() override { return modifiers; }
    unsigned long GetTime() override { return time; }
    unsigned long GetDoubleClickTime() override { return doubleClick; }
    void InitCursor() override { calls.push_back("init"); }
    void SetCursor(long k) override { calls.push_back("set " + std::to_string(k)); }
    void ShowCursor() override { calls.push_back("show"); }
    void HideCursor() override { calls.push_back("hide"); }
    // Logs the position but leaves cursor alone, so GetCursorPos still answers what the test
    // stored.
    void SetCursorPos(const YPoint& p) override
    {
        calls.push_back("pos " + std::to_string(p.h) + "," + std::to_string(p.v));
    }
    void GetCursorPos(YPoint& p) override { p = cursor; }
};
