/*
 * Keeps the open projects and the one that is current, and carries tracks, sample rate and open
 * panes between that project and the running mixer and audio device. Creating and opening a
 * project both end in activate, which takes the old current project down before it loads the new
 * one into the mixer. Track edits come back through the two callbacks set on the mixer, and a save
 * collects the live state once more before writing. Registered extensions hear of the steps
 * through each, which copes with a list that changes during a call.
 */
#include "ProjectService.h"

#include "ThreadRule.h"

#include <algorithm>

namespace stavio {

ProjectService::ProjectService(MixerTracks& m, AudioDeviceManager* a, HostLog& l) : mixer(m), audio(a), log(l)
{
    mixer.edited = [this](const std::vector<TrackConfig>& tracks) {
        if (current)
            current->setTracks(tracks);
    };
    mixer.followed = [this](const std::vector<TrackConfig>& tracks) {
        if (!current)
            return;
        // setTracks marks the project changed when the tracks differ, so the flag is read first
        // and put back: a clean project stays clean, one with unsaved edits stays dirty.
        const bool changed = current->isDirty();
        current->setTracks(tracks);
        current->setDirty(changed);
    };
}

IProject* ProjectService::getProject(int32 index)
{
    // The pointer is lent: no reference is added for the caller.
    return index >= 0 && index < int32(projects.size()) ? projects[size_t(index)].get() : nullptr;
}

ResultCode ProjectService::addProjectNotification(IProjectNotification* n)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!n)
        return invalidArgument;
    if (std::find(notifications.begin(), notifications.end(), n) != notifications.end())
        return resultFalse;
    n->addRef();
    notifications.push_back(n);
    return resultOk;
}

ResultCode ProjectService::removeProjectNotification(IProjectNotification* n)
{
    ZQ_EXPECT_MAIN_THREAD();
    auto it = std::find(notifications.begin(), notifications.end(), n);
    if (it == notifications.end())
        return resultFalse;
    notifications.erase(it);
    n->release();
    return resultOk;
}

ResultCode ProjectService::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IProjectInformation>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

template <class F>
void ProjectService::each(F f)
{
    // Walks a copy, because a callback may add or remove entries. With A and B registered, if A's
    // callback removes B, the copy still holds B but the search in the live list fails, so B is
    // skipped without being touched. One added during the walk is not told this time.
    auto now = notifications;
    for (auto* n : now) {
        if (std::find(notifications.begin(), notifications.end(), n) == notifications.end())
            continue;
        // Keeps n alive through its own call, even when it removes itself there.
        n->addRef();
        f(n);
        n->release();
    }
}

void ProjectService::dropNotifications()
{
    // The list is emptied before the releases, so a release that calls back into
    // removeProjectNotification finds nothing and cannot release twice.
    auto old = std::move(notifications);
    notifications.clear();
    for (auto* n : old)
        n->release();
}

bool ProjectService::isOpen(Project* p) const
{
    return std::any_of(projects.begin(), projects.end(), [&](const IPtr<Project>& x) { return x.get() == p; });
}

IPtr<Project> ProjectService::newProject(const std::string& title)
{
    ZQ_EXPECT_MAIN_THREAD();
    IPtr<Project> p(new Project(title), false);
    p->setSampleRate(audio->getSampleRate());
    p->setTracks(mixer.defaultTracks());
    // Must follow setTracks, which sets the flag for the default tracks; a new project counts as
    // unchanged.
    p->setDirty(false);
    projects.push_back(p);
    each([&](IProjectNotification* n) { n->projectAdded(p.get()); });
    activate(p.get());
    return p;
}

IPtr<Project> ProjectService::openProject(const std::string& path, std::string& error)
{
    IPtr<Project> p = readProject(path, error);
    if (p)
        addOpened(p);
    return p;
}

IPtr<Project> ProjectService::readProject(const std::string& path, std::string& error)
{
    ZQ_EXPECT_MAIN_THREAD();
    IPtr<Project> p = Project::load(path, error);
    if (!p)
        log.line("project not opened: " + error);
    return p;
}

void ProjectService::addOpened(const IPtr<Project>& p)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!p || isOpen(p.get()))
        return;
    projects.push_back(p);
    each([&](IProjectNotification* n) { n->projectAdded(p.get()); });
    activate(p.get());
    log.line(std::string("project ") + p->getPath() + " opened");
}

void ProjectService::deactivateCurrent()
{
    // Runs while current is still set, so the callback can still reach the project being left.
    if (leaving)
        leaving();
    Project* old = current;
    old->setActive(false);
    current = nullptr;
    each([&](IProjectNotification* n) { n->projectDeactivated(old); });
}

bool ProjectService::activate(Project* p)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!isOpen(p))
        return false;
    if (current == p)
        return true;
    if (current)
        deactivateCurrent();
    each([&](IProjectNotification* n) {
        FUnknownPtr<IProjectNotification2> n2(n);
        if (n2)
            n2->beforeProjectActivation(p);
    });
    // Set before the mixer gets its tracks, so an edit the mixer reports from here on lands in p
    // and not in the project just left.
    current = p;
    p->setActive(true);
    if (p->getSampleRate() != audio->getSampleRate())
        audio->setSampleRate(p->getSampleRate());
    mixer.setTracks(p->getTracks());
    if (panesToOpen)
        panesToOpen(p->getOpenPanes());
    each([&](IProjectNotification* n) { n->projectActivated(p); });
    return true;
}

bool ProjectService::saveProject(const std::string& path, std::string& error)
{
    ZQ_EXPECT_MAIN_THREAD();
    Project* p = current;
    if (!p) {
        error = "no project";
        return false;
    }
    std::string target = path.empty() ? p->getPath() : path;
    if (target.empty()) {
        error = "the project has no file yet";
        return false;
    }
    // An edit the callbacks missed is still picked up here; if the write then fails, the project
    // keeps the changed flag this may set.
    p->setTracks(mixer.getTracks());
    p->setSampleRate(audio->getSampleRate());
    if (openPanes)
        p->setOpenPanes(openPanes());
    bool ok = p->write(target, error);
    log.line(ok ? "project saved to " + target : "project not saved: " + error);
    return ok;
}

bool ProjectService::closeProject(Project* p, bool force)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!isOpen(p))
        return false;
    // Erasing from projects may drop the last other reference; this one keeps p valid until the
    // return.
    IPtr<Project> hold(p);
    bool refused = false;
    // The first refusal ends the asking: the || skips the call for those that come later.
    each([&](IProjectNotification* n) { refused = refused || n->canProjectClose(p) != resultOk; });
    if (refused && !force) {
        log.line("project close refused by an extension");
        return false;
    }
    if (current == p)
        deactivateCurrent();
    each([&](IProjectNotification* n) { n->projectRemoved(p); });
    projects.erase(std::find_if(projects.begin(), projects.end(), [&](const IPtr<Project>& x) { return x.get() == p; }));
    return true;
}

void ProjectService::closeAll()
{
    while (!projects.empty())
        closeProject(projects.back().get(), true);
}

} // namespace stavio
