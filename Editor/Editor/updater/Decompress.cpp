/*
 * Unpacks a ZIP archive on a worker thread into a folder newly made beside it.
 * DecompressThread::run picks the folder and calls Decompress::Unzip, which first walks the whole
 * directory through planArchive and then has writePlan write the entries in that same order.
 * minizip supplies the directory and the place of each entry's data, while the bytes are read
 * through a second descriptor, archiveFd_, then inflated and checked here. The first specific
 * reason for a failure is kept in error_; if that is still empty at the end, Unzip reports the
 * archive as corrupted.
 */
#include "Decompress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace NS_Decompress {

// The extern declarations in the header give these const arrays external linkage. The lengths
// there, here and in the hasSuffix call must agree.
const char* const mac_ext[3] = {"app", "mpkg", "pkg"};
const char* const ext_prg[5] = {"exe", "msi", "app", "mpkg", "pkg"};

QString safeEntryName(const QString& name)
{
    QString out = name;
    // Done before the checks, so they see one kind of separator: "a\..\b" becomes "a/../b" and is
    // refused.
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (out.isEmpty() || out.startsWith(QLatin1Char('/')))
        return QString();
    for (const QString& part : out.split(QLatin1Char('/'))) {
        // Whole components are compared, so a name such as "a..b" passes.
        if (part == QLatin1String(".."))
            return QString();
    }
    return out;
}

// Creates one prefix after another: for "/a/b" it makes "/a", then "/a/b". cleanPath has dropped a
// trailing slash and doubled slashes, so no prefix is made twice.
bool makeFolders(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(path));
    // Starting at 1 keeps the leading "/" of an absolute path from yielding an empty prefix.
    for (int i = 1; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '/')
            continue;
        const QByteArray prefix = bytes.left(i);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also returned for a plain file or a link, so the last component is checked here;
    // lstat does not follow a link, which therefore counts as failure.
    struct stat st;
    return ::lstat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace NS_Decompress

namespace {

QString tx(const char* text) { return QCoreApplication::translate("Decompress", text); }

// The lead bytes of two-byte Shift-JIS characters. planEntry does not take a final "/" that
// follows such a byte as the mark of a folder.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool hasSuffix(const QString& path, const char* const* list, int count)
{
    // Only the part after the last dot counts, in any case: "Setup.PKG" matches "pkg".
    const QString suffix = QFileInfo(path).suffix();
    for (int i = 0; i < count; ++i)
        if (suffix.compare(QLatin1String(list[i]), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Unix mode bits of an entry, when the archive was made on a Unix system.
quint32 unixMode(uLong version, uLong externalAttributes)
{
    // The upper half of the external attributes holds the mode: 0x81ED0000 gives 0x81ED, octal
    // 100755, a regular file with execute bits.
    return (version >> 8) == 3 ? quint32(externalAttributes >> 16) : 0;
}

quint64 littleEndian(const unsigned char* p, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// One entry of the directory. Where the directory's 32-bit size fields say
// 0xFFFFFFFF the ZIP64 extra field holds the size; it is read here, as
// minizip leaves those fields as they are.
bool readEntry(unzFile zip, NS_Decompress::DirectoryEntry& e)
{
    char raw[512];
    // An extra field's length is a 16-bit number, so this size holds the longest one; being
    // static, it stays off the thread's stack.
    static thread_local unsigned char extra[0xFFFF];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, extra, sizeof extra, nullptr, 0) != UNZ_OK)
        return false;
    // A name that does not fit is never cut into another one.
    e.nameFits = info.size_filename < sizeof raw;
    raw[e.nameFits ? info.size_filename : sizeof raw - 1] = '\0';
    e.name = QByteArray(raw);
    e.size = info.uncompressed_size;
    e.packed = info.compressed_size;
    e.crc = quint32(info.crc);
    e.mode = unixMode(info.version, info.external_fa);
    const quint64 kEscape = 0xFFFFFFFFu;
    const uLong extraSize = qMin<uLong>(info.size_file_extra, sizeof extra);
    // Each block is a 2-byte id, a 2-byte length and then its data. A block that claims to pass
    // the end of the field fails the entry.
    for (uLong at = 0; at + 4 <= extraSize;) {
        const quint64 id = littleEndian(extra + at, 2);
        const uLong length = uLong(littleEndian(extra + at + 2, 2));
        if (at + 4 + length > extraSize)
            return false;
        if (id == 0x0001) {
            uLong field = at + 4;
            // The ZIP64 block holds only the values whose 32-bit field is escaped, unpacked size
            // first. So the position advances only when a value is taken: if just the packed size
            // is escaped, it is the first 8 bytes.
            for (quint64* value : {&e.size, &e.packed}) {
                if (*value != kEscape)
                    continue;
                if (field + 8 > at + 4 + length)
                    return false;
                *value = littleEndian(extra + field, 8);
                field += 8;
            }
        }
        at += 4 + length;
    }
    return true;
}

}  // namespace

bool Decompress::IsDirExist(const QString& path) { return QFileInfo(path).isDir(); }

bool Decompress::CreateDirectoryReflex(const QString& base, const QString& relativePath)
{
    // For "a/b/c.txt" the cut is at 3 and "a/b" is created; a name without a slash needs no
    // folder.
    const int cut = relativePath.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0)
        return true;
    return NS_Decompress::makeFolders(base + relativePath.left(cut));
}

bool NS_Decompress::planEntry(const DirectoryEntry& entry, PlannedEntry& planned)
{
    const QByteArray& bytes = entry.name;
    const QString name = safeEntryName(QString::fromLatin1(bytes));
    // Masking with S_IFMT isolates the file type; a mode of 0, from an archive not made on Unix,
    // is no link.
    if (!entry.nameFits || name.isEmpty() || (entry.mode & S_IFMT) == S_IFLNK)
        return false;
    planned.name = name;
    planned.folder = bytes.size() > 1 && bytes.endsWith('/') &&
                     !isLeadByte(static_cast<unsigned char>(bytes[bytes.size() - 2]));
    // The final slash is removed first, since "Foo.app/" would have an empty suffix.
    planned.bundle = planned.folder && hasSuffix(name.left(name.size() - 1), mac_ext, 3);
    planned.size = entry.size;
    planned.packed = entry.packed;
    planned.crc = entry.crc;
    planned.executable = (entry.mode & 0111) != 0;
    return true;
}

bool Decompress::planArchive(void* handle, const QString& archive, const QString& target,
                             std::vector<NS_Decompress::PlannedEntry>& plan)
{
    unzFile zip = handle;
    // Never passes kMaxExtractBytes inside the loop, so the subtraction below cannot wrap. With 6
    // GiB planned and a limit of 8, an entry of 3 GiB exceeds the remaining 2 and ends the walk,
    // with the total set just past the limit to mark it.
    quint64 total = 0;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        NS_Decompress::DirectoryEntry entry;
        if (!readEntry(zip, entry))
            return false;
        NS_Decompress::PlannedEntry planned;
        if (!NS_Decompress::planEntry(entry, planned)) {
            error_ = tx("Failed to extract.\nThe file %1 holds an entry that is not allowed (%2).")
                         .arg(archive, QString::fromLatin1(entry.name));
            return false;
        }
        if (planned.size > NS_Decompress::kMaxExtractBytes - total) {
            total = NS_Decompress::kMaxExtractBytes + 1;
            break;
        }
        total += planned.size;
        plan.push_back(std::move(planned));
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_OK && status != UNZ_END_OF_LIST_OF_FILE)
        return false;
    if (total > NS_Decompress::kMaxExtractBytes) {
        error_ = tx("Failed to extract.\nThe file %1 unpacks to more than %2 MB.")
                     .arg(archive)
                     .arg(NS_Decompress::kMaxExtractBytes >> 20);
        return false;
    }
    struct statvfs fs;
    // Compares with the blocks open to ordinary users. If statvfs fails, this check is skipped and
    // a full disk shows up only while writing.
    if (::statvfs(QFile::encodeName(target).constData(), &fs) == 0 &&
        total > quint64(fs.f_bavail) * quint64(fs.f_frsize)) {
        error_ = tx("Disk is full.");
        return false;
    }
    return true;
}

bool Decompress::Unzip(const QString& archive, const QString& target, QStringList& extracted)
{
    // An empty text means that no specific reason is known yet, which the end of this method
    // relies on.
    error_.clear();
    extracted.clear();
    bool ok = false;
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    archiveFd_ = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
    if (zip && archiveFd_ >= 0) {
        unz_global_info64 global;
        std::vector<NS_Decompress::PlannedEntry> plan;
        // The whole directory is checked before anything is written.
        ok = unzGetGlobalInfo64(zip, &global) == UNZ_OK && planArchive(zip, archive, target, plan) &&
             unzGoToFirstFile(zip) == UNZ_OK;
        const int total = ok ? int(qMin<quint64>(global.number_entry, INT_MAX)) : 0;
        emit progress(0, total);
        ok = ok && writePlan(zip, plan, target, total, extracted);
    }
    if (zip)
        unzClose(zip);
    if (archiveFd_ >= 0)
        ::close(archiveFd_);
    archiveFd_ = -1;
    // writePlan returns true when it is aborted; here that becomes a failure, so the list is
    // emptied and run() removes the folder.
    if (abort_)
        ok = false;
    if (!ok) {
        extracted.clear();
        if (error_.isEmpty())
            error_ = tx("Failed to extract.\nThe file %1 is corrupted. Try to download again.").arg(archive);
    }
    return ok;
}

bool Decompress::writePlan(void* handle, const std::vector<NS_Decompress::PlannedEntry>& plan,
                           const QString& target, int total, QStringList& extracted)
{
    unzFile zip = handle;
    int counter = 1;
    // Plan and archive cursor move in step, one entry each per pass, so each plan entry is paired
    // with the directory entry it was made from.
    for (const NS_Decompress::PlannedEntry& entry : plan) {
        if (!writeEntry(zip, entry, target, extracted))
            return false;
        emit progress(counter, total);
        if (abort_)
            return true;
        const int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            return true;
        if (next != UNZ_OK)
            return false;
        ++counter;
    }
    return true;
}

bool Decompress::writeEntry(void* handle, const NS_Decompress::PlannedEntry& entry, const QString& target,
                            QStringList& extracted)
{
    unzFile zip = handle;
    if (entry.folder) {
        if (!NS_Decompress::makeFolders(target + entry.name)) {
            error_ = tx("Could not create directory.");
            return false;
        }
        // The slash is dropped, so a bundle is listed as "Foo.app". Other folders are created but
        // not listed.
        if (entry.bundle)
            extracted.append(target + entry.name.left(entry.name.size() - 1));
        return true;
    }
    if (!CreateDirectoryReflex(target, entry.name)) {
        error_ = tx("Could not create directory.");
        return false;
    }
    // The entry's bytes as stored; inflated and checked here, with sizes
    // that may pass 4 GiB. The local header tells where they start.
    int method = 0;
    int level = 0;
    // The last argument asks for raw access: minizip reads the local header and reports the method
    // but does not inflate.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
        return false;
    const quint64 at = unzGetCurrentFileZStreamPos64(zip);
    const QString path = target + entry.name;
    // Added before the outcome is known; a failure makes Unzip empty the whole list.
    extracted.append(path);
    const bool ok = (method == 0 || method == Z_DEFLATED) &&
                    extractEntry(at, entry.packed, path, method == Z_DEFLATED, entry.size, entry.crc,
                                 entry.executable);
    unzCloseCurrentFile(zip);
    return ok;
}

bool Decompress::extractEntry(quint64 at, quint64 packed, const QString& path, bool deflated, quint64 declared,
                              quint32 crc, bool executable)
{
    const QByteArray where = QFile::encodeName(path);
    // Never through a link that might lie where the file goes.
    const int fd = ::open(where.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = qt_error_string(errno);
        return false;
    }
    // The mode given to open applies only to a new file. If a name occurs twice in the archive,
    // the second entry truncates the first one's file, and this resets any execute bits.
    bool ok = ::fchmod(fd, 0600) == 0;
    if (!ok)
        error_ = qt_error_string(errno);
    quint64 size = 0;
    uLong sum = crc32(0, nullptr, 0);
    // Zeros are skipped rather than written, so long runs of them cost no
    // disk; the size is set at the end.
    auto put = [&](const char* data, int n) {
        // size never exceeds declared, so the subtraction cannot wrap.
        if (quint64(n) > declared - size)
            return false;  // more than the directory declared: corrupted
        sum = crc32(sum, reinterpret_cast<const Bytef*>(data), uInt(n));
        size += quint64(n);
        if (data[0] == 0 && std::memcmp(data, data + 1, size_t(n) - 1) == 0) {
            if (::lseek(fd, n, SEEK_CUR) >= 0)
                return true;
            error_ = qt_error_string(errno);
            return false;
        }
        // write may take only part of the block, so the rest is offered again.
        for (int done = 0; done < n;) {
            const ssize_t w = ::write(fd, data + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                const int e = w < 0 ? errno : ENOSPC;
                error_ = e == ENOSPC || e == EDQUOT ? tx("Disk is full.") : qt_error_string(e);
                return false;
            }
            done += int(w);
        }
        return true;
    };

    z_stream z{};
    // A stored entry has no end marker of its own, so it counts as ended from the start; a
    // deflated one must reach Z_STREAM_END.
    bool ended = !deflated;
    // Negative window bits select raw deflate data, without the zlib header and trailer, as ZIP
    // stores it.
    if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        ok = false;
    char in[NS_Decompress::kCopyChunk];
    char out[NS_Decompress::kCopyChunk];
    // Exactly the entry's packed bytes, never what follows them.
    quint64 consumed = 0;
    auto readPacked = [&]() -> int {
        const size_t want = size_t(qMin<quint64>(sizeof in, packed - consumed));
        if (want == 0)
            return 0;
        for (;;) {
            // pread takes its offset explicitly, so consumed alone tracks the position. A short
            // read is fine, as the next call goes on from there.
            const ssize_t r = ::pread(archiveFd_, in, want, off_t(at + consumed));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return -1;  // the archive ends inside the entry
            consumed += quint64(r);
            return int(r);
        }
    };
    int n = 0;
    while (ok && (n = readPacked()) > 0) {
        if (!deflated) {
            ok = put(in, n);
            continue;
        }
        if (ended)
            break;
        z.next_in = reinterpret_cast<Bytef*>(in);
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const int produced = int(sizeof out - z.avail_out);
            if (produced > 0 && !put(out, produced)) {
                ok = false;
                break;
            }
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            // No progress without more input is normal here; the outer loop fetches the next
            // chunk.
            if (rc == Z_BUF_ERROR && z.avail_in == 0)
                break;
        } while (z.avail_in > 0 || z.avail_out == 0);
    }
    if (deflated)
        inflateEnd(&z);
    // An empty stored entry reads nothing and passes with size 0 and checksum 0.
    if (n < 0 || !ended || size != declared || sum != crc)
        ok = false;
    // Seeking past zeros does not lengthen a file: without this, one that ends in a skipped run
    // would be too short, and one of zeros only would stay empty.
    if (ok && ::ftruncate(fd, off_t(size)) != 0) {
        error_ = errno == ENOSPC || errno == EDQUOT ? tx("Disk is full.") : qt_error_string(errno);
        ok = false;
    }
    // Execute bits only where the archive sets them.
    if (ok && executable && ::fchmod(fd, 0700) != 0)
        ok = false;
    // close can report a write error that came late; an earlier reason is not overwritten.
    if (::close(fd) != 0 && ok) {
        error_ = qt_error_string(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(where.constData());
    return ok;
}

DecompressThread::DecompressThread(const QString& archive, QObject* parent)
    : QThread(parent), decompress_(new Decompress), archive_(archive)
{
    // The signal is emitted on the worker thread, while both objects belong to the thread that
    // created them. The direct connection runs the slot at once on the worker instead of queueing
    // it there.
    connect(decompress_, &Decompress::progress, this, &DecompressThread::unzipProgress, Qt::DirectConnection);
}

DecompressThread::~DecompressThread()
{
    // run() uses decompress_, so it must have returned before the delete. This only waits and does
    // not abort.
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
    // The isSymLink test catches a dangling link, for which exists() is false. mkdir decides in
    // the end, as it fails if the name was taken meanwhile. For "pack.v2.zip" the names tried are
    // "pack.v2", "pack.v21", "pack.v22" and so on, up to the number 10000.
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
        // Nothing of a failed archive stays: the folder was made for it.
        QDir(candidate).removeRecursively();
    }
}
