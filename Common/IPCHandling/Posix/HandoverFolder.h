// The folder that holds the device hand-over's objects (its semaphores and
// crash mark, as files). Only this user can make anything in it, and it is
// chosen from the user's id alone, so every program of the user finds the
// same one whatever its environment and whenever it started:
//   <home>/.zq640-handover          the home folder of the user's account in
//                                   the password database;
//   /run/user/<uid>/zq640-handover  only for an id with no account (no
//                                   home), when that folder is its own (0700).
// The runtime folder of a user with an account is never used: it comes at
// login and goes at logout while programs of the user run on either side.
// The folder itself must be the user's own, mode 0700 (made so when
// missing), and not a symbolic link; one that is not is refused with a
// message, and then the hand-over cannot be used.
#pragma once

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace XJFolder {

// [any thread] A descriptor of the folder, open for the life of the process;
// -1 when there is none (said once on stderr).
int Fd();
// The folder's path, "" when there is none.
const std::string& Path();
// The full path of the file `file` in the folder, as messages name it.
std::string PathOf(const std::string& file);

// Opens the folder `leaf` in the folder `parentFd` when it is a folder of the
// effective user that no one else may enter, not a link; with make, a
// missing one is made (mode 0700). -1 with *why set otherwise.
int OpenPrivate(int parentFd, const std::string& parentPath, const char* leaf, bool make, std::string* why);

// Makes a new file of the user's only (mode 0600) in the folder `dir`, named
// after `file` with this process and a moment in it, for an object set up
// whole before it is linked or renamed in as `file`. -1 with errno set.
int MakeTemporary(int dir, const std::string& file, std::string* temporary);

// Removes the temporaries of `file` in the folder `dir` whose process has
// ended: one killed (or out of memory) between making and renaming it, or
// whose removal of it failed, left it there. MakeTemporary does it first;
// a program that opens the object it finds in place does it too (it makes
// no temporary of its own).
void RemoveLeftTemporaries(int dir, const std::string& file);

// Whether a folder's status is that of a folder only this user may use.
bool IsPrivate(const struct stat& st);

}  // namespace XJFolder
