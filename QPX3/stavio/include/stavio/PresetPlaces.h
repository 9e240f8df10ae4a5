// Where the DAW host keeps its user data and a pane's presets: the host,
// the extension that names a pane's preset location and the mixer that
// lists the presets saved there all take them from here.
#pragma once

#include <cstdlib>
#include <string>

namespace stavio {

// The host's user data folder: $XDG_DATA_HOME/Stavio when that is an
// absolute path, else ~/.local/share/Stavio.
inline std::string hostDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/Stavio";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/Stavio";
}

// The preset location of a pane that hosts the plug-in of that vendor and
// name, relative to the data folder.
inline std::string panePresetLocation(const std::string& vendor, const std::string& plugin)
{
    return "Presets/QPX Presets/" + vendor + "/" + plugin;
}

} // namespace stavio
