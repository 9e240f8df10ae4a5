// What is installed beside the application, in place of the platform's
// package receipts: the version texts of the USB driver and of the
// application package. Empty when nothing is installed.
//
// The driver keeps its version in the system-wide preferences of
// "Korvane"/"KorvaneOstrelUSBDriver", key "version" (on Linux the XDG
// system configuration, /etc/xdg/Korvane/KorvaneOstrelUSBDriver.conf). The
// application package leaves a receipt, "Ostrel ZQ640 Applications.pkg/
// Contents/info.plist", in the receipts folder: $ZQ640_RECEIPTS_DIR, else
// /var/lib/korvane/receipts.
#pragma once

#include <QString>

namespace NS_InstalledVersions {

inline constexpr char DRIVER_ORGANIZATION[] = "Korvane";
inline constexpr char STR_DRIVER_TITLE[] = "KorvaneOstrelUSBDriver";
inline constexpr char DRIVER_VERSION_KEY[] = "version";
inline constexpr char STR_APPLICATIONS_TITLE[] = "Ostrel ZQ640 Applications.pkg/Contents/info.plist";
inline constexpr char APPLICATION_VERSION_KEY[] = "CFBundleShortVersionString";
inline constexpr char DEFAULT_RECEIPTS_DIR[] = "/var/lib/korvane/receipts";

QString receiptsFolder();
// The application package's receipt file.
QString applicationReceiptPath();

QString driverVersionText();
QString applicationVersionText();
// The string value of `key` in a property list file; empty when the file
// or the key is missing or the value is not a string.
QString propertyListString(const QString& path, const QString& key);

}  // namespace NS_InstalledVersions
