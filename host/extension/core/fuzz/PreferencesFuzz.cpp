// The USB driver's preference file over any bytes: every key is found or
// missed, and a found value carries no blank at either end.
#include "DriverPreferences.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A preferences folder of this process's own, removed at exit (kept in a
    // plain array: the exit handler runs after static strings are gone).
    static char folder[32] = "/tmp/prefs-fuzz-XXXXXX";
    static const bool made = [] {
        if (!mkdtemp(folder))
            std::abort();
        setenv("XDG_CONFIG_HOME", folder, 1);
        std::atexit([] {
            char file[256];
            std::snprintf(file, sizeof file, "%s/%s", folder, Ostrel::usbDriverPreferenceDomain().c_str());
            std::remove(file);
            rmdir(folder);
        });
        return true;
    }();
    (void)made;
    const std::string domain = Ostrel::usbDriverPreferenceDomain();
    FILE* f = std::fopen((std::string(folder) + "/" + domain).c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (const char* key : {"InstallDate", "NSServices.0.NSUserData", "", "a"}) {
        std::string value;
        if (Ostrel::readPreference(domain, key, value) && !value.empty() &&
            (value.front() == ' ' || value.back() == ' '))
            __builtin_trap();
    }
    return 0;
}
