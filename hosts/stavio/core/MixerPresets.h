// The presets a pane takes besides those of its own location: the other
// channel-strip width's (a strip of either width loads both, as its plug-in
// does) and those of mixDeck ZQ640's effect window for the same effect. Files
// of effects the pane's plug-in does not load are left out.
#pragma once

#include <string>
#include <vector>

namespace stavio {

// The plug-in names whose pane presets a pane of plugin also takes.
// [any thread]
std::vector<std::string> presetSiblingsOf(const std::string& plugin);

// The folder where mixDeck ZQ640 keeps the presets of plugin's effect: its
// effect window's working folder from the mixer's settings file
// ($XDG_CONFIG_HOME/Korvane/mixDeck ZQ640.conf), else the user's documents
// folder, the mixer's default; empty for a plug-in the mixer has no window
// for. The settings file is read only when it is a regular file.
// [main thread]
std::string mixerPresetFolder(const std::string& plugin);

// What keeps file from loading as a preset of plugin, in words ("the file is
// cut short (...)"); empty when nothing the file shows does. The class is
// checked only for a plug-in of the mixer's effects.
// [main thread]
std::string presetProblem(const std::string& file, const std::string& plugin);

} // namespace stavio
