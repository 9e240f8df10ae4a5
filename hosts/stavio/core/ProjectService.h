// The host's projects (IProjectInformation): the open ones, the current one,
// and the extensions' notifications of projects added, activated,
// deactivated, closed and removed. Activating a project gives the mixer its
// tracks and the audio device its sample rate.
#pragma once

#include "HostLog.h"
#include "Mixer.h"
#include "MixerTracks.h"
#include "Projects.h"

#include "stavio/iproject.h"

#include <functional>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class ProjectService final : public IProjectInformation {
public:
    ProjectService(MixerTracks& mixer, AudioDeviceManager* audio, HostLog& log);

    // IProjectInformation
    int32 countProjects() override { return int32(projects.size()); }
    IProject* getProject(int32 index) override;
    IProject* getCurrentProject() override { return current; }
    ResultCode addProjectNotification(IProjectNotification* n) override;
    ResultCode removeProjectNotification(IProjectNotification* n) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // A new project on the mixer's default tracks; made current.
    IPtr<Project> newProject(const std::string& title);
    // Reads the file first: one that does not open changes nothing.
    IPtr<Project> openProject(const std::string& path, std::string& error);
    // The two halves of openProject, for a caller that closes the current
    // project in between: the file read and checked (nothing else changes),
    // then the read project added and made current.
    IPtr<Project> readProject(const std::string& path, std::string& error);
    void addOpened(const IPtr<Project>& project);
    bool activate(Project* project);
    // The current project with the mixer's tracks and rate; empty path: its own.
    bool saveProject(const std::string& path, std::string& error);
    // false when the project is not open, or an extension refuses and force is false.
    bool closeProject(Project* project, bool force);
    Project* currentProject() const { return current; }
    const std::vector<IPtr<Project>>& getProjects() const { return projects; }
    // Closes every project, forced; then drops the notifications.
    void closeAll();
    void dropNotifications();
    // Told as the current project stops being current (another is
    // activated, or it closes), before the extensions are.
    std::function<void()> leaving;
    // The input tracks whose panes are open now, written with a save; and
    // told those a project was saved with once it is current and its
    // tracks are in the mixer, so that they open again.
    std::function<std::vector<std::string>()> openPanes;
    std::function<void(const std::vector<std::string>&)> panesToOpen;

private:
    ~ProjectService() { dropNotifications(); }
    // Calls f for every notification still registered when its turn comes.
    template <class F>
    void each(F f);
    bool isOpen(Project* p) const;
    void deactivateCurrent();

    int32 refCount = 1;
    MixerTracks& mixer;
    AudioDeviceManager* audio;
    HostLog& log;
    std::vector<IPtr<Project>> projects;
    Project* current = nullptr;
    std::vector<IProjectNotification*> notifications;
};

} // namespace stavio
