// The headphone and output-routing values of the hardware-setup page: one
// list per routable output pair, rebuilt for the sample rate and optical
// port modes, and the values that tell the page which digital lists to show.
#pragma once

#include "PValueContainer.h"

#include "MemAPI.h"

namespace Ostrel {

// [main thread] all methods.
class CHWSetupHeadphoneController {
public:
    explicit CHWSetupHeadphoneController(PValueContainer* values) : values(values) {}
    virtual ~CHWSetupHeadphoneController() = default;
    void addHeadphoneBusNameMenu();

private:
    PValueContainer* values;
};

// [main thread] all methods.
class CHWSetupOutputRoutingAnalogOut {
public:
    explicit CHWSetupOutputRoutingAnalogOut(PValueContainer* values) : values(values) {}
    virtual ~CHWSetupOutputRoutingAnalogOut() = default;
    void addLists();
    void updateLists(int32 rate, IZQMemAPI* memory);
    void updateValues(int32 rate, IZQMemAPI* memory);
    int32 convertSourceIDToMenuID(int32 rate, uint32 source);
    void setDigitalMode(int32 mode, bool portA);

private:
    PValueContainer* values;
    int32 modeA = 0;
    int32 modeB = 0;
};

// [main thread] all methods.
class CHWSetupOutputRoutingDigitalOutBase {
public:
    CHWSetupOutputRoutingDigitalOutBase(PValueContainer* values, int32 firstTag, uint16 firstParameter)
        : values(values), firstTag(firstTag), firstParameter(firstParameter)
    {
    }
    virtual ~CHWSetupOutputRoutingDigitalOutBase() = default;
    void addLists();
    void updateLists(int32 rate, IZQMemAPI* memory);
    void updateList(int32 tag, int32 rate, IZQMemAPI* memory);
    void updateValues(int32 rate, IZQMemAPI* memory);
    void setMenuIDToCombBox(int32 tag, int32 rate, uint32 source);
    int32 convertSourceIDToMenuID(int32 rate, int32 source);
    void changeListConfigByFs(int32 rate);
    void changeListConfigByDigitalOutMode();
    int32 getDigitalMode() const { return mode; }
    void setDigitalMode(int32 m) { mode = m; }
    // Whether the list with that tag is an output the port has at the rate
    // in its mode; false for tags of other lists.
    bool isUsable(int32 tag, int32 rate) const;
    // Each list active while usable: the page shows only those.
    void showUsableLists(int32 rate);

private:
    uint16 parameterOf(int32 tag) const;
    PValueContainer* values;
    int32 firstTag;  // first ADAT list; +4 S/PDIF list, +5 mode, +6 rate
    uint16 firstParameter;
    int32 mode = 0;
};

// [main thread] all methods.
class CHWSetupOutputRoutingDigitalAOut : public CHWSetupOutputRoutingDigitalOutBase {
public:
    explicit CHWSetupOutputRoutingDigitalAOut(PValueContainer* values);
};

// [main thread] all methods.
class CHWSetupOutputRoutingDigitalBOut : public CHWSetupOutputRoutingDigitalOutBase {
public:
    explicit CHWSetupOutputRoutingDigitalBOut(PValueContainer* values);
};

// [main thread] all methods.
class CHWSetupOutputRoutingControllerForZQ640 {
public:
    CHWSetupOutputRoutingControllerForZQ640() = default;
    virtual ~CHWSetupOutputRoutingControllerForZQ640();
    CHWSetupOutputRoutingControllerForZQ640(const CHWSetupOutputRoutingControllerForZQ640&) = delete;
    CHWSetupOutputRoutingControllerForZQ640& operator=(const CHWSetupOutputRoutingControllerForZQ640&) = delete;

    void init(PValueContainer* values);
    int32 getFs() const { return rate; }
    void setFs(int32 r) { rate = r; }
    void setDigitalMode(int32 mode, bool portA);
    int32 getDigitalMode(bool portA) const;
    void setupOutputRouting(IZQMemAPI* memory);
    void addAllLists();
    void updateAllLists(IZQMemAPI* memory);
    void updateValues(IZQMemAPI* memory);
    void changeListConfigByFs();
    void changeListConfigByDigitalOutMode(bool portA);
    // Whether the routing list with that tag is an output the device has at
    // the rate and port modes now (every line output is).
    bool isUsable(int32 tag) const;

private:
    PValueContainer* values = nullptr;
    int32 rate = 44100;
    CHWSetupOutputRoutingAnalogOut* analog = nullptr;
    CHWSetupOutputRoutingDigitalOutBase* digitalA = nullptr;
    CHWSetupOutputRoutingDigitalOutBase* digitalB = nullptr;
};

} // namespace Ostrel
