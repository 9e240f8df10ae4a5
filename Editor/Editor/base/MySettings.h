// The application's preferences (organisation "Korvane", application
// "mixDeck ZQ640", user scope) and its folders.
//
// Qt opens a settings file itself, waiting on a FIFO and replacing whatever
// the name leads to. So QSettings never sees the user's file
// ($XDG_CONFIG_HOME/Korvane/<name>.conf): each access reads it with the safe
// reader into a private copy that QSettings works on, and a change goes back
// at once through the safe writer (so every object in the program sees the
// file as it is now). A file that is not a regular file (a FIFO, a device, a
// link to one or to nothing), or larger than kMaxFileBytes, is left alone:
// the defaults hold for this run, changes are not kept, and the program says
// so once on its error output. So is a file a read could not read (its
// working copy included): a default stood in for its value, and a change
// made from it would write the default over the user's value; nothing is
// written over the file again in this run, unless another file takes its
// name.
#pragma once

#include "MixerSettingsPlace.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace NS_MySettings {
inline constexpr const char* ORGANIZATION = MixerSettingsPlace::kOrganization;
inline constexpr const char* APPLICATION = MixerSettingsPlace::kApplication;
// The separate store of the debug switch "useDriver".
inline constexpr char DEBUG_APPLICATION[] = "ZQ Editor";
// The application-data folder's name below the organisation's.
inline constexpr char APP_DATA_NAME[] = "ZQ Editor";
inline constexpr char KEY_X[] = "x";
inline constexpr char KEY_Y[] = "y";
inline constexpr char KEY_WORKING_FOLDER[] = "WorkingFolder";
inline constexpr char KEY_DOWNLOAD[] = "download";
inline constexpr char KEY_USE_DRIVER[] = "useDriver";
inline constexpr int NO_POSITION = 0x7FFFFFFF;
// A settings file larger than this is not read.
inline constexpr qint64 kMaxFileBytes = qint64(1) << 20;

// The user's settings file of an application of the organisation.
QString settingsFilePath(const QString& application);

}  // namespace NS_MySettings

// [any thread; an object on one thread] Holds nothing but its groups.
class MySettings {
public:
    // The settings of application (the mixer's own by default).
    explicit MySettings(const char* application = NS_MySettings::APPLICATION);

    // As QSettings's, below the groups begun.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void clear();
    void beginGroup(const QString& prefix);
    void endGroup();
    QString group() const;
    // The user's settings file.
    QString fileName() const { return path_; }

    // The user's application-data folder for this program
    // (".../Korvane/ZQ Editor" below the user's application support),
    // created with every missing parent whenever it is asked for.
    static QString getAppDataDirectory();
    // true when the folder exists afterwards; creates every missing level.
    static bool mkDir(const QString& path);
    // The user's documents folder, else the home folder. Never created.
    static QString getPersonalFolder();

private:
    // Runs use on the settings as the file holds them now; when it changed
    // them, they go back to the file. False when no copy could be made (use
    // did not run).
    bool access(const std::function<void(QSettings&)>& use, bool changes) const;

    QString path_;
    QStringList groups_;
};
