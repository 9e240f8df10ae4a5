#include "SettingFile.h"

#include "MySettings.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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
    QXmlStreamWriter writer(&file);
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
    // file we have. The flush is checked here: commit() reports success
    // after a short final write.
    if (writer.hasError() || !file.flush()) {
        if (error)
            *error = file.errorString();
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
