#include "MySettings.h"

#include "Folders.h"

#include <QDir>

MySettings::MySettings()
    : QSettings(QSettings::UserScope, NS_MySettings::ORGANIZATION, NS_MySettings::APPLICATION)
{
}

QString MySettings::getAppDataDirectory()
{
    std::string base;
    QString dir;
    if (FSFindFolder(kUserDomain, kApplicationSupportFolderType, true, base) == noErr)
        dir = QString::fromStdString(base);
    else
        dir = QDir::homePath() + "/.local/share";
    dir += QString("/%1/%2").arg(NS_MySettings::ORGANIZATION, NS_MySettings::APP_DATA_NAME);
    mkDir(dir);
    return dir;
}

bool MySettings::mkDir(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty())
        return false;
    QDir dir;
    if (dir.exists(clean))
        return true;
    // Every prefix that ends before a "/", in order, then the path itself;
    // the answer is that of the last creation.
    for (int i = clean.indexOf('/', 1); i > 0; i = clean.indexOf('/', i + 1)) {
        const QString prefix = clean.left(i);
        if (!dir.exists(prefix))
            dir.mkdir(prefix);
    }
    return dir.mkdir(clean);
}

QString MySettings::getPersonalFolder()
{
    std::string path;
    if (FSFindFolder(kUserDomain, kDocumentsFolderType, false, path) == noErr && !path.empty())
        return QString::fromStdString(path);
    return QDir::homePath();
}
