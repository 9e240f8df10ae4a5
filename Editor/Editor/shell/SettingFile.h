// The envelope of the application's settings file "zq640_setting.xml":
//
//   <ZQ640SettingFile>
//     <Version>1.0.0</Version>
//     <Dev ID="0"> ... the page manager's part ... </Dev>
//   </ZQ640SettingFile>
//
// Written through a temporary file beside the settings file that replaces
// it only once complete, so a failed write never loses the old settings;
// read only when it is a regular file of at most MAX_SETTING_FILE_BYTES,
// without waiting on it.
#pragma once

#include <QString>

#include <functional>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace NS_MainWindow {

inline constexpr char SETTING_FILE_NAME[] = "/zq640_setting.xml";
inline constexpr char TAG_ALL[] = "ZQ640SettingFile";
inline constexpr char VERSION[] = "1.0.0";
inline constexpr char TAG_VERSION[] = "Version";
inline constexpr char TAG_DEV[] = "Dev";
inline constexpr char ATT_ID[] = "ID";
// Twenty scenes and the live state: a scene file's size at most.
inline constexpr size_t MAX_SETTING_FILE_BYTES = size_t(16) << 20;

// The settings file in the application-data folder (created when missing).
QString settingFilePath();

// Writes the envelope with `writeDev` filling "Dev". false, with the reason
// in `error`, when the file cannot be made or written; the old file is then
// untouched.
bool writeSettingFile(const QString& path, const std::function<void(QXmlStreamWriter&)>& writeDev,
                      QString* error = nullptr);

// Hands the reader, standing on the first "Dev" inside the first
// "ZQ640SettingFile", to `readDev`. false when the file cannot be read or
// has no such element; "Version" and "ID" are not looked at. A file that is
// there but may not be read (not a regular file, a link to none, too large)
// is not opened: false with the reason in `leftAlone`. So is one that holds
// no such element, or whose XML is broken anywhere (read up to the error,
// also when `readDev` has taken part of it): it was not read whole. A
// missing or empty file gives false with `leftAlone` empty.
bool readSettingFile(const QString& path, const std::function<void(QXmlStreamReader&)>& readDev,
                     QString* leftAlone = nullptr);

}  // namespace NS_MainWindow
