/*
 * Fetches the driver's version from the system-wide settings and the application's from a property
 * list receipt. Either text comes back empty on failure, so a caller cannot tell a missing
 * installation from an unreadable one.
 */
#include "InstalledVersions.h"

#include "SafeFile.h"

#include <QFile>
#include <QSettings>
#include <QXmlStreamReader>

#include <string>

namespace NS_InstalledVersions {

namespace {
constexpr size_t kMaxReceiptBytes = size_t(1) << 20;
}  // namespace

QString receiptsFolder()
{
    const QString dir = qEnvironmentVariable("ZQ640_RECEIPTS_DIR");
    // A variable that is set but empty counts as unset.
    return dir.isEmpty() ? QString::fromLatin1(DEFAULT_RECEIPTS_DIR) : dir;
}

QString applicationReceiptPath() { return receiptsFolder() + QLatin1Char('/') + STR_APPLICATIONS_TITLE; }

QString driverVersionText()
{
    QSettings driver(QSettings::NativeFormat, QSettings::SystemScope, DRIVER_ORGANIZATION, STR_DRIVER_TITLE);
    return driver.value(DRIVER_VERSION_KEY).toString();
}

QString applicationVersionText() { return propertyListString(applicationReceiptPath(), APPLICATION_VERSION_KEY); }

QString propertyListString(const QString& path, const QString& key)
{
    // A receipt is small; anything but a regular file is not waited on.
    std::string data, why;
    if (!safefile::readRegularFile(QFile::encodeName(path).toStdString(), kMaxReceiptBytes, data, why))
        return QString();
    // <dict><key>K</key><string>V</string>...: the element after the key.
    QXmlStreamReader xml(QByteArray(data.data(), int(data.size())));
    bool keyFound = false;
    // A matching key sets keyFound, and the next start element decides: <string> gives its text,
    // anything else, such as <true/>, an empty result. readElementText() consumes the key's end
    // tag, so that next element is the value. Malformed XML makes atEnd() true and ends the loop.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (keyFound)
            return xml.name() == QLatin1String("string") ? xml.readElementText() : QString();
        if (xml.name() == QLatin1String("key"))
            keyFound = xml.readElementText() == key;
    }
    return QString();
}

}  // namespace NS_InstalledVersions
