// The qpx3host command line: list a module's classes, or run a plug-in over
// audio with parameter changes, presets and its editor.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace qpx3host {

class PluginInstance;

// Shows an open editor in a real window until it is closed or `seconds` have
// passed, then saves the window's pixels as PNG when `screenshot` is set;
// false with a reason when no window can be shown.
typedef bool (*EditorWindowRunner)(PluginInstance& plugin, double seconds, const std::string& screenshot,
                                   std::string& error);

// args without the program name. Answers the exit status: 0 done, 1 the
// plug-in or a file failed, 2 a usage error.
// With a window runner "--window" shows the editor in a real window;
// openDisplay, when given, is called for "--window" before any module is
// loaded (it ends the program when there is no display).
int runHostTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                EditorWindowRunner windowRunner = nullptr, const std::function<void()>& openDisplay = {});

} // namespace qpx3host
