// Registers every plug-in bundle below the application's "contents/plugins"
// with the plug-in service, so that the parameter memory can be created by
// its factory id. Keeps one reference on each plug-in it made.
#pragma once

#include "CFPlugIn.h"

#include <QList>
#include <QString>

struct TPlugDescription {
    QString name;       // not used
    QString version;    // not used
    CFPlugInRef plugin = nullptr;
};

class PluginManager {
public:
    // [main thread] Walks the application's own plug-ins folder.
    PluginManager();
    // Walks "<bundlePath>/contents/plugins".
    explicit PluginManager(const QString& bundlePath);
    ~PluginManager();

    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    int count() const { return plugins_.size(); }
    const QList<TPlugDescription*>& plugins() const { return plugins_; }

private:
    void registerFolder(const QString& folder);
    void releaseAll();

    QList<TPlugDescription*> plugins_;
};
