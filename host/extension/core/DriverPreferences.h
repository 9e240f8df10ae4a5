// The preference service's stand-in for what the extension reads of the
// interface's USB driver: its installation date. A preference domain is a
// text file named after the domain in the user's preferences folder, one
// "key = value" a line; array elements and dictionary keys are joined with
// dots ("NSServices.0.NSUserData").
#pragma once

#include <string>

namespace Ostrel {

// The domain of the interface's USB driver.
std::string usbDriverPreferenceDomain();

// The value of key in domain; false when the file or the key is missing.
bool readPreference(const std::string& domain, const std::string& key, std::string& value);

} // namespace Ostrel
