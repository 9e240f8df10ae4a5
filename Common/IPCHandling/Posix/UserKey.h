// A key only this user's programs know: 32 hexadecimal digits in a file of
// the user's own (mode 0600) in a folder no one else may change, the user's
// runtime folder ($XDG_RUNTIME_DIR) or else the home folder. The hand-over
// appends it to a name that another user took first, so the user's programs
// still meet under a name no one else can guess.
#pragma once

#include <string>

namespace XJUserKey {

// [any thread] The key; "" when there is none. With make, a missing file is
// created (exclusively: two programs that start together end with one key);
// a file that is not the user's own or not a key is reported and not used.
std::string Get(bool make);

}  // namespace XJUserKey
