/*
 * Writes and reads the XML envelope round the settings, leaving the content of "Dev" to callbacks.
 * Writing builds the document in memory and hands it to safefile in one piece. Reading checks and
 * loads the file, finds "Dev" and passes the reader on; when it fails, `leftAlone` tells a file
 * that must be kept from one that is missing or empty.
 */
#include "SettingFile.h"

#include "MySettings.h"

#include "SafeFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <string>

// SETTING_FILE_NAME brings its own leading slash.
QString NS_MainWindow::settingFilePath() { return MySettings::getAppDataDirectory() + SETTING_FILE_NAME; }

bool NS_MainWindow::writeSettingFile(const QString& path, const std::function<void(QXmlStreamWriter&)>& writeDev,
                                     QString* error)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(TAG_ALL);
    writer.writeTextElement(TAG_VERSION, VERSION);
    writer.writeStartElement(TAG_DEV);
    writer.writeAttribute(ATT_ID, "0");
    // `writeDev` must close each element it opens: the two end tags below are meant for "Dev" and
    // the root.
    if (writeDev)
        writeDev(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    // Whole or not at all, and only over a regular file (never through a
    // link to a device, a FIFO or nothing).
    const std::string name = QFile::encodeName(path).toStdString();
    std::string why;
    if (safefile::writeFileAtomically(name, bytes.toStdString(), why))
        return true;
    // The reason alone: the caller names the file.
    const std::string prefix = "cannot write " + name + ": ";
    // From "cannot write /a/b.xml: disk full" only "disk full" is left; any other wording passes
    // unchanged.
    if (why.compare(0, prefix.size(), prefix) == 0)
        why.erase(0, prefix.size());
    if (error)
        *error = QString::fromLocal8Bit(why.c_str());
    return false;
}

bool NS_MainWindow::readSettingFile(const QString& path, const std::function<void(QXmlStreamReader&)>& readDev,
                                    QString* leftAlone)
{
    if (leftAlone)
        leftAlone->clear();
    const std::string name = QFile::encodeName(path).toStdString();
    std::string data, why;
    // ENOENT is let through: a missing file leaves `data` empty and returns false below with no
    // reason given.
    if (!safefile::regularOrAbsent(name, why) ||
        (!safefile::readRegularFile(name, MAX_SETTING_FILE_BYTES, data, why) && errno != ENOENT)) {
        if (leftAlone)
            *leftAlone = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    if (data.empty())
        return false;
    const QByteArray bytes(data.data(), int(data.size()));
    QXmlStreamReader reader(bytes);
    // A file that is there but not read whole is left as it is: writing the
    // state read from part of it would lose the rest.
    const auto refuse = [&reader, leftAlone](const QString& why) {
        // A parser error outranks `why`, so a file cut off before the root reports the damage and
        // its line.
        if (leftAlone)
            *leftAlone = reader.hasError()
                             ? QString("it is damaged (line %1: %2)").arg(reader.lineNumber()).arg(reader.errorString())
                             : why;
        return false;
    };
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(TAG_ALL))
            break;
    }
    if (!reader.isStartElement())
        return refuse("it holds no settings");
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String(TAG_ALL))
            break;
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String(TAG_DEV)) {
            // `readDev` may stop anywhere inside "Dev", since the loop below reads on from there
            // to the end.
            if (readDev)
                readDev(reader);
            // The rest must be well-formed too.
            while (!reader.atEnd())
                reader.readNext();
            // An error that `readDev` raises on the reader counts here too.
            if (reader.hasError())
                return refuse(QString());
            return true;
        }
    }
    return refuse("it holds no settings");
}
