// The qpx3host command line: list a module's classes, or run a plug-in over
// audio with parameter changes, presets and its editor.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qpx3host {

// args without the program name. Answers the exit status: 0 done, 1 the
// plug-in or a file failed, 2 a usage error.
int runHostTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace qpx3host
