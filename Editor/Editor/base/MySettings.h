// The application's preferences (organisation "Korvane", application
// "mixDeck ZQ640", user scope) and its folders.
//
// Keys: "x", "y" (main window position; "x" 0x7FFFFFFF = none), "WorkingFolder"
// (scene files and effect presets), "download" (update downloads).
#pragma once

#include <QSettings>
#include <QString>

namespace NS_MySettings {
inline constexpr char ORGANIZATION[] = "Korvane";
inline constexpr char APPLICATION[] = "mixDeck ZQ640";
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
}  // namespace NS_MySettings

class MySettings : public QSettings {
public:
    MySettings();

    // The user's application-data folder for this program
    // (".../Korvane/ZQ Editor" below the user's application support),
    // created with every missing parent whenever it is asked for.
    static QString getAppDataDirectory();
    // true when the folder exists afterwards; creates every missing level.
    static bool mkDir(const QString& path);
    // The user's documents folder, else the home folder. Never created.
    static QString getPersonalFolder();
};
