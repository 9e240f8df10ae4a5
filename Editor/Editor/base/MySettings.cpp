#include "MySettings.h"

#include "Folders.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <sys/stat.h>

namespace NS_MySettings {

namespace {

// True only when the file, read back, holds bytes (Qt may not report a
// failed write).
bool writeOwnFile(const QString& path, const QByteArray& bytes)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush())
            return false;
    }
    std::string data, why;
    return safefile::readRegularFile(QFile::encodeName(path).toStdString(), size_t(kMaxFileBytes), data, why) &&
           data == bytes.toStdString();
}

// Every key below the root with its value.
QMap<QString, QVariant> contentsOf(QSettings& settings)
{
    QMap<QString, QVariant> all;
    for (const QString& key : settings.allKeys())
        all.insert(key, settings.value(key));
    return all;
}

// The settings bytes hold, as Qt reads them from a file of its own; false
// when that file could not be made.
bool parsed(const QString& file, const QByteArray& bytes, QMap<QString, QVariant>& contents)
{
    if (!writeOwnFile(file, bytes))
        return false;
    QSettings settings(file, QSettings::IniFormat);
    contents = contentsOf(settings);
    return settings.status() == QSettings::NoError;
}

// A file as it stands: which file (its identity) and when it last changed.
struct FileMark {
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileMark& o) const
    {
        return present == o.present && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileMark markOf(const std::string& path)
{
    struct stat st {};
    FileMark m;
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0)
        return m;
    m.present = true;
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.size = st.st_size;
    m.mtime = st.st_mtim;
    return m;
}

std::mutex gLock;
// The files a read of which failed in this run, as they stood then: what the
// program holds may be defaults in their values' place, so nothing is
// written over them until another file stands under the name.
std::map<std::string, FileMark> gLeftAlone;

// Leaves the file alone for the rest of the run; said once per file and
// run, on the error output.
void sayLeftAlone(const std::string& path, const std::string& why)
{
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(gLock);
    gLeftAlone[path] = markOf(path);
    if (said.insert(path).second)
        std::fprintf(stderr, "%s: %s; the settings' defaults are used for this run and the file is left as it is\n",
                     path.c_str(), why.c_str());
}

bool leftAlone(const std::string& path)
{
    std::lock_guard<std::mutex> hold(gLock);
    const auto at = gLeftAlone.find(path);
    if (at == gLeftAlone.end())
        return false;
    if (at->second == markOf(path))
        return true;
    gLeftAlone.erase(at);
    return false;
}

// The user's file now: read safely; false when it may not be used.
bool readUsersFile(const std::string& path, QByteArray& bytes)
{
    bytes.clear();
    std::string why;
    if (!safefile::regularOrAbsent(path, why)) {
        sayLeftAlone(path, why);
        return false;
    }
    std::string data;
    if (safefile::readRegularFile(path, size_t(kMaxFileBytes), data, why)) {
        bytes = QByteArray(data.data(), int(data.size()));
        return true;
    }
    if (errno == ENOENT)
        return true;
    sayLeftAlone(path, why);
    return false;
}

}  // namespace

QString settingsFilePath(const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QLatin1String(ORGANIZATION) + QLatin1Char('/') + application + QLatin1String(".conf");
}

}  // namespace NS_MySettings

MySettings::MySettings(const char* application)
    : path_(NS_MySettings::settingsFilePath(QString::fromUtf8(application)))
{
}

bool MySettings::access(const std::function<void(QSettings&)>& use, bool changes) const
{
    using namespace NS_MySettings;
    const std::string path = QFile::encodeName(path_).toStdString();
    QByteArray original;
    const bool usable = readUsersFile(path, original) && !leftAlone(path);
    // A copy of our own that nobody else can reach, new for each access
    // (Qt keeps what it read of a file by its name).
    QTemporaryDir dir(QDir::tempPath() + QLatin1String("/zq640-settings-XXXXXX"));
    const QString copy = dir.filePath(QStringLiteral("settings.conf"));
    // Qt reports no failed read or write of it: each copy is read a second
    // time from another file (check) and what goes back is read again
    // (verify); what Qt makes of them must agree.
    const QString check = dir.filePath(QStringLiteral("check.conf"));
    const QString verify = dir.filePath(QStringLiteral("verify.conf"));
    // The copy goes by its names, which needs no listing of the folder (a
    // folder that could not be listed would stay behind).
    struct Cleanup {
        QTemporaryDir& dir;
        QStringList files;
        ~Cleanup()
        {
            if (!dir.isValid())
                return;
            for (const QString& f : files) {
                QFile::remove(f);
                QFile::remove(f + QLatin1String(".lock"));
            }
            if (QDir().rmdir(dir.path()))
                dir.setAutoRemove(false);
        }
    } cleanup{dir, {copy, check, verify}};
    const auto notSaved = [&](const std::string& why) {
        if (changes)
            std::fprintf(stderr, "%s: %s; the settings are not saved\n", path.c_str(), why.c_str());
    };
    QMap<QString, QVariant> read;
    if (!dir.isValid() || !writeOwnFile(copy, original) || !parsed(check, original, read)) {
        if (changes)
            notSaved("no working copy could be made");
        else
            sayLeftAlone(path, "no working copy could be made");
        return false;  // no copy: the defaults, and nothing kept
    }
    QMap<QString, QVariant> meant;
    {
        QSettings settings(copy, QSettings::IniFormat);
        if (contentsOf(settings) != read) {
            if (changes)
                notSaved("the working copy could not be read whole");
            else
                sayLeftAlone(path, "the working copy could not be read whole");
            return false;  // a part of the settings: the defaults, and nothing kept
        }
        for (const QString& g : groups_)
            settings.beginGroup(g);
        use(settings);
        if (!changes || !usable)
            return true;
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            notSaved("the working copy could not be written");
            return true;
        }
        for (int i = 0; i < groups_.size(); ++i)
            settings.endGroup();
        meant = contentsOf(settings);
    }
    // What is written back is the copy read whole, never a part of it.
    std::string data, why;
    if (!safefile::readRegularFile(QFile::encodeName(copy).toStdString(), size_t(kMaxFileBytes), data, why)) {
        notSaved("the working copy could not be read: " + why);
        return true;
    }
    const QByteArray bytes(data.data(), int(data.size()));
    if (bytes == original)
        return true;
    QMap<QString, QVariant> written;
    if (!parsed(verify, bytes, written) || !(meant == written)) {
        notSaved("the working copy was not written whole");
        return true;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    std::string error;
    if (!safefile::writeFileAtomically(path, bytes.toStdString(), error))
        std::fprintf(stderr, "%s; the settings are not saved\n", error.c_str());
    return true;
}

QVariant MySettings::value(const QString& key, const QVariant& defaultValue) const
{
    QVariant v = defaultValue;
    access([&](QSettings& s) { v = s.value(key, defaultValue); }, false);
    return v;
}

bool MySettings::contains(const QString& key) const
{
    bool has = false;
    access([&](QSettings& s) { has = s.contains(key); }, false);
    return has;
}

QStringList MySettings::allKeys() const
{
    QStringList keys;
    access([&](QSettings& s) { keys = s.allKeys(); }, false);
    return keys;
}

void MySettings::setValue(const QString& key, const QVariant& value)
{
    access([&](QSettings& s) { s.setValue(key, value); }, true);
}

void MySettings::remove(const QString& key)
{
    access([&](QSettings& s) { s.remove(key); }, true);
}

void MySettings::clear()
{
    access([](QSettings& s) { s.clear(); }, true);
}

void MySettings::beginGroup(const QString& prefix) { groups_.append(prefix); }

void MySettings::endGroup()
{
    if (!groups_.isEmpty())
        groups_.removeLast();
}

QString MySettings::group() const { return groups_.join(QLatin1Char('/')); }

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
