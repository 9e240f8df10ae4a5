// The DAW-host extension's device service, reached through the host: the
// host's component factory creates the service-getter class by its "UID",
// the getter names the service. The getter is handed back on destruction.
#pragma once

#include "korvane/IKorvanePlugin.h"

namespace Ostrel {
class IPluginBase;
class IComponentFactory;
}


class KorvaneServiceAccess {
public:
    explicit KorvaneServiceAccess(Ostrel::FUnknown* hostContext);
    ~KorvaneServiceAccess();
    // Null when the host, its factory, the getter or the service is missing.
    Ostrel::IKorvaneService* service() const { return found; }

private:
    KorvaneServiceAccess(const KorvaneServiceAccess&) = delete;
    KorvaneServiceAccess& operator=(const KorvaneServiceAccess&) = delete;
    Ostrel::FUnknown* object = nullptr;
    Ostrel::IKorvaneServiceGetter* getter = nullptr;
    Ostrel::IPluginBase* initialized = nullptr;
    Ostrel::IComponentFactory* factory = nullptr;
    Ostrel::IKorvaneService* found = nullptr;
};
