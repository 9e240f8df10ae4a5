// The master-level and reverb-routing areas of the hardware-setup page and
// their two matrix displays. Level and time lists carry the parameter
// memory's own texts, made with the component's temporary memory.
#pragma once

#include "PValueContainer.h"
#include "SettingControllers.h"

#include "MemAPI.h"

#include <string>
#include <vector>

namespace Ostrel {

struct tagHardwareSetupList;

// Texts of every value of a parameter, 0 .. maximum, stopping at the first
// failure; each at most 255 units.
std::vector<std::u16string> valueTexts(IZQMemAPI* memory, uint16 parameter);

// [main thread] all methods.
class CHWSetupMasterLevelMatrix : public IMatrixDef {
public:
    CHWSetupMasterLevelMatrix(IZQMemAPI* memory, PValueContainer* values) : memory(memory), values(values) {}
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode getString(int32 row, const char8* key, const char16** text) override;
    ResultCode setString(int32 row, const char8* key, const char16* text) override;
    ResultCode getState(int32 row, const char8* key, bool* state) override;
    ResultCode setState(int32 row, const char8* key, bool state) override;

    void setValue2MasterLevelInfo(IValue* value, uint32 row);
    void setValue2MasterLevelValueByIndex(uint32 value, uint32 row);
    void setState2MasterLevelInfo(bool state, uint32 row);
    IValue* linked(int32 row) const { return row >= 0 && row < 4 ? rows[row].value : nullptr; }
    bool knob(int32 row) const { return row >= 0 && row < 4 && rows[row].knob; }
    void setMemAPI(IZQMemAPI* m) { memory = m; }
    void unlinkAll();

protected:
    virtual ~CHWSetupMasterLevelMatrix() = default;

private:
    struct Row {
        IValue* value = nullptr;
        bool knob = false;
    };
    int32 refCount = 1;
    Row rows[4];
    IZQMemAPI* memory;
    PValueContainer* values;
    std::u16string buffer;
};

// [main thread] all methods.
class CHWSetupMasterLevelController_ZQ640 {
public:
    CHWSetupMasterLevelController_ZQ640(IZQMemAPI* memory, PValueContainer* values)
        : memory(memory), values(values)
    {
    }
    ~CHWSetupMasterLevelController_ZQ640();
    CHWSetupMasterLevelController_ZQ640(const CHWSetupMasterLevelController_ZQ640&) = delete;
    CHWSetupMasterLevelController_ZQ640& operator=(const CHWSetupMasterLevelController_ZQ640&) = delete;

    void init();
    void setTmpMemAPI(IZQMemAPI* m);
    void setupMasterLevel(IHostClasses* hostClasses);
    void updateInfo(const uint32 levels[4]);
    int32 getKnobControl();
    void setKnobControl(int32 mask);
    void resetMasterLevelValues();
    int32 setMasterLevelInfo(uint32 value, int32 row, bool notify = false);
    CHWSetupMasterLevelMatrix* getMatrix() const { return matrix; }

private:
    IZQMemAPI* memory;
    PValueContainer* values;
    CHWSetupMasterLevelMatrix* matrix = nullptr;
};

// [main thread] all methods.
class KorvaneReverbRoutingMatrix : public IMatrixDef {
public:
    KorvaneReverbRoutingMatrix(IZQMemAPI* memory, PValueContainer* values) : memory(memory), values(values) {}
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode getString(int32 row, const char8* key, const char16** text) override;
    ResultCode setString(int32 row, const char8* key, const char16* text) override;
    ResultCode getState(int32 row, const char8* key, bool* state) override;
    ResultCode setState(int32 row, const char8* key, bool state) override;

    void setValue2RevDest(IValue* value, int32 row);
    void setState2RevDest(bool state, int32 row);
    bool isDest(int32 row) const { return row >= 0 && row < 4 && rows[row].dest; }
    void setMemAPI(IZQMemAPI* m) { memory = m; }

protected:
    virtual ~KorvaneReverbRoutingMatrix() = default;

private:
    struct ReverbDestination {
        IValue* value = nullptr;
        bool dest = false;
    };
    int32 refCount = 1;
    ReverbDestination rows[4];
    IZQMemAPI* memory;
    PValueContainer* values;
    std::u16string buffer;
};

// [main thread] all methods.
class CHWSetupRevRoutingController {
public:
    CHWSetupRevRoutingController(IZQMemAPI* memory, PValueContainer* values) : memory(memory), values(values) {}
    virtual ~CHWSetupRevRoutingController();
    CHWSetupRevRoutingController(const CHWSetupRevRoutingController&) = delete;
    CHWSetupRevRoutingController& operator=(const CHWSetupRevRoutingController&) = delete;

    void init();
    void setTmpMemAPI(IZQMemAPI* m);
    void addRevRoutingCheck();
    void addRevRoutingMatrix(IHostClasses* hostClasses, tagHardwareSetupList* list);
    void addEditButtonValue();
    void addRevTypesValue();
    void addRevTimeValue();
    void addReturnLevelValue();
    void remakeList(tagHardwareSetupList* list);
    void remakeRevTimeList(int32 value);
    void paramChangedRevCheck();
    void clearRevDest();
    void setRevRoutingInfoParams(uint32 level, int32 row, bool destination);
    KorvaneReverbRoutingMatrix* getMatrix() const { return matrix; }

private:
    IZQMemAPI* memory;
    PValueContainer* values;
    KorvaneReverbRoutingMatrix* matrix = nullptr;
    CMyValStrRep* timeText = nullptr;
};

} // namespace Ostrel
