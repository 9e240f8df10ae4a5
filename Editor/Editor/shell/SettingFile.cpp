#include "SettingFile.h"

#include "MySettings.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

#include <unistd.h>

QString NS_MainWindow::settingFilePath() { return MySettings::getAppDataDirectory() + SETTING_FILE_NAME; }

bool NS_MainWindow::writeSettingFile(const QString& path, const std::function<void(QXmlStreamWriter&)>& writeDev,
                                     QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(TAG_ALL);
    writer.writeTextElement(TAG_VERSION, VERSION);
    writer.writeStartElement(TAG_DEV);
    writer.writeAttribute(ATT_ID, "0");
    if (writeDev)
        writeDev(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    // A write that failed on the way (a full disk) must not replace the
    // file we have. Written here rather than through the file's buffer, so
    // the system's reason is kept: a short write leaves Qt without one.
    const int fd = file.handle();
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (error)
            *error = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool NS_MainWindow::readSettingFile(const QString& path, const std::function<void(QXmlStreamReader&)>& readDev)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(TAG_ALL))
            break;
    }
    if (!reader.isStartElement())
        return false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String(TAG_ALL))
            break;
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String(TAG_DEV)) {
            if (readDev)
                readDev(reader);
            return true;
        }
    }
    return false;
}
