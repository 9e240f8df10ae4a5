// Effect plug-ins of the plug-in standard hosted in the host's panes, through
// the plug-in host library: processor and controller created and connected,
// audio processed, state saved and restored, the editor view opened.
#pragma once

#include "Module.h"
#include "PluginInstance.h"
#include "ThreadRule.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stavio {

// [main thread] all methods but process.
class PaneHost {
public:
    explicit PaneHost(const std::vector<std::unique_ptr<qpx3host::Module>>& modules) : modules(modules) {}
    ~PaneHost() { closeAll(); }

    // A pane with the processor class of that name or id from any loaded
    // module, set up and active; its id, or -1 with the reason in error.
    int open(const std::string& classNameOrId, double sampleRate, int32_t maxBlock, std::string& error);
    qpx3host::PluginInstance* get(int id) const;
    bool close(int id);
    // [audio thread] One block of samples through the pane (silence in); the
    // pane's audio role is its first caller's until the pane closes.
    bool process(int id, int32_t samples, std::string& error);
    void closeAll();
    std::vector<int> ids() const;

private:
    const std::vector<std::unique_ptr<qpx3host::Module>>& modules;
    struct Pane {
        std::unique_ptr<qpx3host::PluginInstance> plugin;
        std::unique_ptr<zq::ThreadRole> audio;
    };
    std::map<int, Pane> panes;
    int nextId = 1;
};

} // namespace stavio
