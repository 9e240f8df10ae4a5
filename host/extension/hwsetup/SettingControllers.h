// The settings values of the hardware-setup page (input high-pass, optical
// port modes), and CMyValStrRep, which renders and parses a page value in
// the parameter memory's own texts.
#pragma once

#include "PValueContainer.h"

#include "MemAPI.h"

namespace Ostrel {

// [main thread] all methods.
class CHWSetupSettingControllerBase {
public:
    explicit CHWSetupSettingControllerBase(PValueContainer* values) : values(values) {}
    virtual ~CHWSetupSettingControllerBase() = default;
    void addHPFList();
    void setHPF(uint32 index);

protected:
    PValueContainer* values;
};

// [main thread] all methods.
class CHWSetupSettingControllerForZQ640 : public CHWSetupSettingControllerBase {
public:
    using CHWSetupSettingControllerBase::CHWSetupSettingControllerBase;
    void setupSettings();
    void addDigitalMode();
    // SysDigitalMode of the two optical values; 0 when they match no row.
    int32 getDigitalMode();
    void setDigitalMode(int32 mode);
};

// [main thread] all methods.
class CMyValStrRep : public IValueStringRepresentation {
public:
    CMyValStrRep(IZQMemAPI* memory, uint16 parameter) : memory(memory), parameter(parameter) {}
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode toString(IValue* value, IString& text) override;
    ResultCode fromString(IValue* value, const char16* text) override;
    void setMemAPI(IZQMemAPI* m) { memory = m; }

protected:
    virtual ~CMyValStrRep() = default;

private:
    int32 refCount = 1;
    IZQMemAPI* memory;
    uint16 parameter;
};

} // namespace Ostrel
