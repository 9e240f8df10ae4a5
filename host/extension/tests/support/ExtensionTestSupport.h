// What the tests of the DAW-host extensions share: a private folder, private
// hand-over names and the staged extension bundle.
#pragma once

#include "CFPlugIn.h"

#include <map>
#include <string>
#include <vector>

namespace exttest {

// A fresh folder /tmp/<prefix>-XXXXXX, removed at the end.
struct TempDir {
    explicit TempDir(const char* prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Gives this test process (and the programs it starts) hand-over names of
// its own, from prefix and the process id, so that parallel test processes
// and an application that happens to run never take each other's device.
// Answers 0, to be called from a static initialiser.
int useOwnHandoverNames(const char* prefix);

// In a forked child: becomes the program argv[0] with the arguments argv;
// ends the child with 127 when that fails.
[[noreturn]] void execProgram(const std::vector<std::string>& argv);

std::string stageDir();
std::string stagedExtensionPath();

// The attribute set "Z640" of a saved project file, read from the file's
// text alone: key -> value as written ("i" integers and "s" texts as they
// stand, "b" binaries in hexadecimal). Empty when the file holds none.
std::map<std::string, std::string> readStoredSet(const std::string& projectFile);
// Loads the staged extension bundle as the host would (once per process),
// so that the service finds the parameter memory inside it.
CFBundleRef loadStagedExtensionBundle();

} // namespace exttest
