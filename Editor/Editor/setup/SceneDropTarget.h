// Whoever opens the scene files dropped on the setup page (the page
// manager, which lies above this folder).
#pragma once

#include <QString>

class QDropEvent;

class SceneDropTarget {
public:
    // The local scene file a drop carries, or an empty string.
    virtual QString checkDropFile(QDropEvent* event) const = 0;
    virtual void loadSceneFile(const QString& path) = 0;

protected:
    ~SceneDropTarget() = default;
};
