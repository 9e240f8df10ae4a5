// Names of the device hand-over objects, all made from the maker's prefix.
// The objects live in the user's own hand-over folder (Posix/HandoverFolder):
// the programs of one user find each other there, and nothing another user
// makes anywhere is ever in the way.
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
std::string CrashMarkSegment();  // the file with the holder's process id
std::string CrashMarkGuard();    // named mutex that guards the segment

const std::string& Suffix();

}  // namespace XJNames
