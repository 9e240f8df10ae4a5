/*
 * Looks up single values in the user's preference files by reading the text anew on each call,
 * with nothing cached. A missing folder, file or key gives false and leaves the caller's value
 * untouched.
 */
#include "DriverPreferences.h"

#include "Folders.h"
#include "ZQ640Device.h"

#include "SafeFile.h"

#include <sstream>

namespace Ostrel {

std::string usbDriverPreferenceDomain()
{
    return std::string(ZQ640Device::kMakerPrefix) + ".Extensions.USB";
}

namespace {
constexpr size_t kMaxPreferenceBytes = size_t(1) << 20;

std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}
} // namespace

bool readPreference(const std::string& domain, const std::string& key, std::string& value)
{
    // The slash test keeps the domain a plain file name inside the preferences folder.
    std::string folder;
    if (domain.empty() || domain.find('/') != std::string::npos ||
        FSFindFolder(kUserDomain, kPreferencesFolderType, false, folder) != noErr)
        return false;
    // A preferences file is small; anything else is not waited on.
    std::string text, why;
    if (!safefile::readRegularFile(folder + "/" + domain, kMaxPreferenceBytes, text, why))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // A blank line has no '=', so the first test skips it before line[0] is read.
        if (eq == std::string::npos || line[0] == '#')
            continue;
        if (trim(line.substr(0, eq)) == key) {
            // Only the first '=' splits, so "a = b=c" yields "b=c"; the first matching line wins.
            value = trim(line.substr(eq + 1));
            return true;
        }
    }
    return false;
}

} // namespace Ostrel
