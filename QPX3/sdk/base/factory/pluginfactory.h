// The module's class factory: the table of its classes, described to the
// host in three record forms, and the creation of their instances.
#pragma once

#include "sdk/base/factory/ipluginfactory.h"

#include <cstddef>

namespace Ostrel {

class CPluginFactory : public IPluginFactory3 {
public:
    typedef FUnknown* (*CreateFunction)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    ResultCode getClassInfo(int32 index, PClassInfo* info) override;
    ResultCode createInstance(const char8* cid, const char8* _iid, void** obj) override;
    ResultCode getClassInfo2(int32 index, PClassInfo2* info) override;
    ResultCode getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    ResultCode setHostContext(FUnknown* context) override;
    // Clears gPluginFactory when it points here.
    virtual ~CPluginFactory();

    // False for a null record or function, or when the table cannot grow.
    bool registerClass(const PClassInfo* info, CreateFunction create, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);
    // Keeps the 16-bit record only; the 8-bit forms of the class are then
    // answered with zeros and resultFalse.
    bool registerClass(const PClassInfoW* info, CreateFunction create, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;

    int32 capacity() const { return maxClassCount; }

private:
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    struct ClassEntry {
        PClassInfo2 info8;
        PClassInfoW info16;
        CreateFunction createFunc;
        void* context;
        bool isUnicode;
    };

    bool growClasses();
    ResultCode copyClassInfo8(int32 index, void* info, size_t size) const;

    int32 refCount = 1;
    PFactoryInfo factoryInfo;
    ClassEntry* classes = nullptr;
    int32 classCount = 0;
    int32 maxClassCount = 0;
};

// The module's factory, or null.
extern CPluginFactory* gPluginFactory;

} // namespace Ostrel
