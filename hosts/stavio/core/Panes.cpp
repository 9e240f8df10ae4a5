/*
 * Keeps active plug-in instances under number ids. open searches the modules, sets an instance up
 * and stores it with a fresh audio role; process, get and close look it up again by id. The map is
 * changed on the main thread while process reads it on the audio thread, so opening and closing
 * must not overlap with processing.
 */
#include "Panes.h"

namespace stavio {

int PaneHost::open(const std::string& cls, double sampleRate, int32_t maxBlock, std::string& error)
{
    ZQ_EXPECT_MAIN_THREAD();
    for (auto& m : modules) {
        const qpx3host::ClassInfo* info = m->findClass(cls);
        if (!info || info->category != "Audio Module Class")
            continue;
        auto plugin = qpx3host::PluginInstance::create(*m, *info, error);
        // The first module with a matching audio class decides: if creation fails there, later
        // modules are not tried.
        if (!plugin)
            return -1;
        qpx3host::ProcessConfig config;
        config.sampleRate = sampleRate;
        config.maxSamplesPerBlock = maxBlock;
        // Setup comes before activation. On a refusal the local instance is destroyed on return,
        // and no id is used up.
        if (plugin->setupProcessing(config) != Ostrel::resultOk || plugin->setActive(true) != Ostrel::resultOk) {
            error = "the plug-in refused to process at this rate";
            return -1;
        }
        // Ids only grow, so a closed pane's id is not given out again and the map's key order is
        // the order of opening, which closeAll relies on.
        int id = nextId++;
        panes[id] = Pane{std::move(plugin), std::make_unique<zq::ThreadRole>("audio")};
        return id;
    }
    error = "no plug-in class " + cls;
    return -1;
}

qpx3host::PluginInstance* PaneHost::get(int id) const
{
    auto it = panes.find(id);
    return it == panes.end() ? nullptr : it->second.plugin.get();
}

bool PaneHost::close(int id)
{
    ZQ_EXPECT_MAIN_THREAD();
    return panes.erase(id) != 0;
}

bool PaneHost::process(int id, int32_t samples, std::string& error)
{
    auto it = panes.find(id);
    if (it == panes.end()) {
        error = "no pane " + std::to_string(id);
        return false;
    }
    // The role belongs to the pane, so different panes may be processed on different threads.
    ZQ_EXPECT_THREAD(*it->second.audio);
    qpx3host::PluginInstance* p = it->second.plugin.get();
    qpx3host::AudioBlock block = p->makeBlock(samples);
    if (p->process(block) != Ostrel::resultOk) {
        error = "the plug-in refused the block";
        return false;
    }
    return true;
}

void PaneHost::closeAll()
{
    // Newest first, before their modules go.
    while (!panes.empty())
        panes.erase(std::prev(panes.end()));
}

std::vector<int> PaneHost::ids() const
{
    std::vector<int> out;
    for (auto& p : panes)
        out.push_back(p.first);
    return out;
}

} // namespace stavio
