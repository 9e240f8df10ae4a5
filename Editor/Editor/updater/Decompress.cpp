#include "Decompress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>

#include <cerrno>
#include <sys/stat.h>

namespace NS_Decompress {

const char* const mac_ext[3] = {"app", "mpkg", "pkg"};
const char* const ext_prg[5] = {"exe", "msi", "app", "mpkg", "pkg"};

QString safeEntryName(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (out.isEmpty() || out.startsWith(QLatin1Char('/')))
        return QString();
    for (const QString& part : out.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return QString();
    }
    return out;
}

bool makeFolders(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(path));
    for (int i = 1; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '/')
            continue;
        const QByteArray prefix = bytes.left(i);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::lstat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace NS_Decompress

namespace {

QString tx(const char* text) { return QCoreApplication::translate("Decompress", text); }

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool hasSuffix(const QString& path, const char* const* list, int count)
{
    const QString suffix = QFileInfo(path).suffix();
    for (int i = 0; i < count; ++i)
        if (suffix.compare(QLatin1String(list[i]), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Unix mode bits of an entry, when the archive was made on a Unix system.
quint32 unixMode(const unz_file_info& info)
{
    return (info.version >> 8) == 3 ? quint32(info.external_fa >> 16) : 0;
}

}  // namespace

bool Decompress::IsDirExist(const QString& path) { return QFileInfo(path).isDir(); }

bool Decompress::CreateDirectoryReflex(const QString& base, const QString& relativePath)
{
    const int cut = relativePath.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0)
        return true;
    return NS_Decompress::makeFolders(base + relativePath.left(cut));
}

bool Decompress::Unzip(const QString& archive, const QString& target, QStringList& extracted)
{
    error_.clear();
    extracted.clear();
    bool ok = false;
    unzFile zip = unzOpen(QFile::encodeName(archive).constData());
    if (zip) {
        unz_global_info global;
        ok = unzGetGlobalInfo(zip, &global) == UNZ_OK && unzGoToFirstFile(zip) == UNZ_OK;
        const int total = ok ? int(global.number_entry) : 0;
        emit progress(0, total);
        int counter = 1;
        while (ok) {
            char raw[512];
            unz_file_info info;
            if (unzGetCurrentFileInfo(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK) {
                ok = false;
                break;
            }
            raw[sizeof raw - 1] = '\0';
            const QByteArray bytes(raw);
            const QString name = NS_Decompress::safeEntryName(QString::fromLatin1(bytes));
            const quint32 mode = unixMode(info);
            if (name.isEmpty() || (mode & S_IFMT) == S_IFLNK) {
                error_ = tx("Failed to extract.\nThe file %1 holds an entry that is not allowed (%2).")
                             .arg(archive, QString::fromLatin1(bytes));
                ok = false;
                break;
            }
            const bool isFolder = bytes.size() > 1 && bytes.endsWith('/') &&
                                  !isLeadByte(static_cast<unsigned char>(bytes[bytes.size() - 2]));
            if (isFolder) {
                if (!NS_Decompress::makeFolders(target + name)) {
                    error_ = tx("Could not create directory.");
                    ok = false;
                    break;
                }
                const QString bundle = name.left(name.size() - 1);
                if (hasSuffix(bundle, NS_Decompress::mac_ext, 3))
                    extracted.append(target + bundle);
                emit progress(counter, total);
            } else {
                if (!CreateDirectoryReflex(target, name)) {
                    error_ = tx("Could not create directory.");
                    ok = false;
                    break;
                }
                if (unzOpenCurrentFile(zip) != UNZ_OK) {
                    ok = false;
                    break;
                }
                const QString path = target + name;
                extracted.append(path);
                QFile file(path);
                if (QFileInfo(path).isSymLink() ||
                    !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                    error_ = file.errorString();
                    unzCloseCurrentFile(zip);
                    ok = false;
                    break;
                }
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                // Declared sizes are not trusted: the entry is streamed.
                char buffer[NS_Decompress::kCopyChunk];
                int n = 0;
                while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
                    if (file.write(buffer, n) != n) {
                        error_ = file.errorString();
                        ok = false;
                        break;
                    }
                }
                if (n < 0)
                    ok = false;
                file.close();
                if (ok && file.error() != QFileDevice::NoError) {
                    error_ = file.errorString();
                    ok = false;
                }
                if (unzCloseCurrentFile(zip) != UNZ_OK)
                    ok = false;
                if (!ok) {
                    file.remove();
                    break;
                }
                // Execute bits only where the archive sets them.
                if (mode & 0111)
                    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                emit progress(counter, total);
            }
            if (abort_)
                break;
            const int next = unzGoToNextFile(zip);
            if (next == UNZ_END_OF_LIST_OF_FILE)
                break;
            if (next != UNZ_OK)
                ok = false;
            ++counter;
        }
        unzClose(zip);
    }
    if (abort_)
        ok = false;
    if (!ok) {
        extracted.clear();
        if (error_.isEmpty())
            error_ = tx("Failed to extract.\nThe file %1 is corrupted. Try to download again.").arg(archive);
    }
    return ok;
}

DecompressThread::DecompressThread(const QString& archive, QObject* parent)
    : QThread(parent), decompress_(new Decompress), archive_(archive)
{
    connect(decompress_, &Decompress::progress, this, &DecompressThread::unzipProgress, Qt::DirectConnection);
}

DecompressThread::~DecompressThread()
{
    wait();
    delete decompress_;
}

void DecompressThread::unzipProgress(int unzipped, int total) { emit progress(unzipped, total); }

void DecompressThread::run()
{
    const QFileInfo info(archive_);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString base = info.completeBaseName();
    // A folder made fresh for this run: an existing one is never reused.
    QString candidate = folder + base;
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink() ||
                    ::mkdir(QFile::encodeName(candidate).constData(), 0700) != 0;
         ++n) {
        if (n > 10000) {
            error_ = tx("Could not create directory.");
            return;
        }
        candidate = folder + base + QString::number(n);
    }
    target_ = candidate + QLatin1Char('/');
    if (!decompress_->Unzip(archive_, target_, extracted_)) {
        error_ = decompress_->errorMessage();
        QDir().rmdir(candidate);
    }
}
