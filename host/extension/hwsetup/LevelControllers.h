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

// The four rows both matrix displays show: each row is linked to a level
// value and carries one flag. Column "name" reads the row's name, "value"
// the linked value's text, and a typed "value" text is read as a value of
// the level parameter; column "state" reads the flag.
// [main thread] all methods.
class LevelRowMatrix : public IMatrixDef {
public:
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode getString(int32 row, const char8* key, const char16** text) override;
    ResultCode setString(int32 row, const char8* key, const char16* text) override;
    ResultCode getState(int32 row, const char8* key, bool* state) override;

    IValue* linked(int32 row) const { return row >= 0 && row < 4 ? rows[row].value : nullptr; }
    void setMemAPI(IZQMemAPI* m) { memory = m; }

protected:
    // names: at least four row names; level: the parameter typed texts are read as.
    LevelRowMatrix(IZQMemAPI* memory, PValueContainer* values, const char8* const* names, uint16 level)
        : memory(memory), values(values), names(names), level(level)
    {
    }
    virtual ~LevelRowMatrix() = default;
    bool flag(int32 row) const { return row >= 0 && row < 4 && rows[row].flag; }

    struct Row {
        IValue* value = nullptr;
        bool flag = false;
    };
    Row rows[4];
    IZQMemAPI* memory;
    PValueContainer* values;

private:
    int32 refCount = 1;
    const char8* const* names;
    uint16 level;
    std::u16string buffer;
};

// The flag is "the level is set by the device's knob".
class CHWSetupMasterLevelMatrix : public LevelRowMatrix {
public:
    CHWSetupMasterLevelMatrix(IZQMemAPI* memory, PValueContainer* values);
    ResultCode setString(int32 row, const char8* key, const char16* text) override;
    ResultCode setState(int32 row, const char8* key, bool state) override;

    void setValue2MasterLevelInfo(IValue* value, uint32 row);
    void setValue2MasterLevelValueByIndex(uint32 value, uint32 row);
    void setState2MasterLevelInfo(bool state, uint32 row);
    bool knob(int32 row) const { return flag(row); }
    void unlinkAll();

protected:
    ~CHWSetupMasterLevelMatrix() override = default;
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

// The flag is "the mix output is the reverb's destination".
class KorvaneReverbRoutingMatrix : public LevelRowMatrix {
public:
    KorvaneReverbRoutingMatrix(IZQMemAPI* memory, PValueContainer* values);
    ResultCode setState(int32 row, const char8* key, bool state) override;

    void setValue2RevDest(IValue* value, int32 row);
    void setState2RevDest(bool state, int32 row);
    bool isDest(int32 row) const { return flag(row); }

protected:
    ~KorvaneReverbRoutingMatrix() override = default;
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
