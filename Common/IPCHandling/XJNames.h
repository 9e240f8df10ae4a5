// Names of the device hand-over objects, all made from the maker's prefix
// and the user: the programs of one user find each other, and objects that
// another user's programs left behind (which this user may neither open
// nor remove in the sticky /dev/shm) are never in the way. A name that
// another user made first is replaced by its private form (Private).
//
// ZQ640_IPC_SUFFIX, when set, is appended to every name so that test runs
// do not meet each other or a running application. It is read once per
// process; letters, digits, '.', '-' and '_' only, at most 64 characters.
#pragma once

#include <string>

namespace XJNames {

std::string HandoverMutex();     // named mutex, count 1 when the device is free
std::string HandoverEvent();     // named event: "give the device up"
std::string AcknowledgeEvent();  // the application's acknowledge event
std::string CrashMarkSegment();  // shared memory with the holder's process id
std::string CrashMarkGuard();    // named mutex that guards the segment

// The name to use in place of `name` when another user took it first: the
// same name with "." and this user's key (XJUserKey) appended. "" when there
// is no key; with make, a missing key is created.
std::string Private(const std::string& name, bool make);

const std::string& User();    // ".u" and the effective user id
const std::string& Suffix();

}  // namespace XJNames
