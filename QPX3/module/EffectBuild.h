// What an effect's build gives the module's wrappers and entry: the identity
// the host is told, the processor and controller classes, the device items
// the editor follows and the framework factory. The build defines
// TheEffectBuild(); the wrappers know no effect but through it.
//
// Every member is a Required<>: a build that leaves one out does not compile.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class YQrpFactory;

// A value that has no default: it must be given where the struct is filled.
template <class T>
class Required {
public:
    Required(T v) : value(std::move(v)) {}  // implicit: the struct is filled with plain values
    operator const T&() const { return value; }
    const T& get() const { return value; }

private:
    T value;
};

struct EffectIdentity {
    Required<const char*> pluginName;    // also the effect and product name
    Required<const char*> subCategory;   // e.g. "Fx|Dynamics"
    Required<const char*> shortVersion;  // e.g. "1.0.1"
    Required<long> monoStereo;           // 0 mono, 1 stereo, 2 switchable
    Required<long> useMidi;
    Required<long> numVuChannels;
};

struct EffectBuild {
    EffectIdentity identity;
    // Class ids as text, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
    Required<const char*> processorClassId;
    Required<const char*> controllerClassId;
    // Device items besides the parameters whose changes the editor follows.
    Required<std::vector<uint16_t>> watchedDeviceItems;
    // A new framework factory with count 1 (the build's CreateQrpFactoryInstance).
    Required<YQrpFactory* (*)()> createFactory;
};

// The build the module links; one object for the process.
const EffectBuild& TheEffectBuild();
