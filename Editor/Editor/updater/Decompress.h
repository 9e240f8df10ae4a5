// Unpacking of a downloaded ZIP archive on a thread of its own. Every entry
// stays inside the target folder: absolute names, ".." components and
// symbolic links are refused and fail the archive before anything is
// written, and so does an archive whose declared sizes (64-bit) add up to
// more than the limit or the free space. A failed archive leaves nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <vector>

namespace NS_Decompress {
// Folder entries reported as extracted items (bundles are folders).
extern const char* const mac_ext[3];
// Candidates for the program to run.
extern const char* const ext_prg[5];
inline constexpr int kCopyChunk = 8192;
// The most an archive may unpack to, by the sizes it declares.
inline constexpr quint64 kMaxExtractBytes = quint64(8) << 30;

// An entry name made safe: "\" turned into "/"; empty when the name is
// absolute, has a ".." component or is empty.
QString safeEntryName(const QString& name);
// Creates every missing folder of `path` (user-only access).
bool makeFolders(const QString& path);

// One entry as the archive's directory gives it, sizes in 64 bits.
struct DirectoryEntry {
    QByteArray name;
    bool nameFits = false;  // false: the name was longer than the reader takes
    quint64 size = 0;
    quint64 packed = 0;
    quint32 crc = 0;
    quint32 mode = 0;  // Unix mode bits, 0 when not made on Unix
};

// What unpacking does with one entry, decided from the directory alone.
struct PlannedEntry {
    QString name;  // safe, relative to the target
    bool folder = false;
    bool bundle = false;  // a folder reported as an extracted item
    quint64 size = 0;
    quint64 packed = 0;  // the bytes it takes in the archive
    quint32 crc = 0;
    bool executable = false;
};

// The entry's plan; false when it may not be unpacked (a name that is
// unsafe or was cut short, a symbolic link). No file is touched.
bool planEntry(const DirectoryEntry& entry, PlannedEntry& planned);
}  // namespace NS_Decompress

class Decompress : public QObject {
    Q_OBJECT
public:
    // [own thread] Unpacks `archive` into `target` (ending with "/"); the
    // extracted files and bundle folders, in archive order, go to
    // `extracted`. On failure the list is emptied and errorMessage() says why.
    bool Unzip(const QString& archive, const QString& target, QStringList& extracted);
    static bool CreateDirectoryReflex(const QString& base, const QString& relativePath);
    static bool IsDirExist(const QString& path);

    // [any thread] Stops after the entry being unpacked.
    void abort() { abort_ = true; }
    bool isAbort() const { return abort_; }
    const QString& errorMessage() const { return error_; }

signals:
    void progress(int unzipped, int total);

private:
    // The whole directory planned entry by entry, then its declared total
    // checked against the limit and the free space of `target`.
    bool planArchive(void* zip, const QString& archive, const QString& target,
                     std::vector<NS_Decompress::PlannedEntry>& plan);
    // The planned entries in archive order, from the first, with progress;
    // stops after the entry being written when aborted.
    bool writePlan(void* zip, const std::vector<NS_Decompress::PlannedEntry>& plan, const QString& target,
                   int total, QStringList& extracted);
    // The archive's current entry, as planned, under `target`.
    bool writeEntry(void* zip, const NS_Decompress::PlannedEntry& entry, const QString& target,
                    QStringList& extracted);
    // The open entry's `packed` bytes, read from the archive at `at`, into
    // `path`: exactly `declared` bytes with the checksum `crc`, or it fails
    // and leaves no file.
    bool extractEntry(quint64 at, quint64 packed, const QString& path, bool deflated, quint64 declared, quint32 crc,
                      bool executable);

    std::atomic<bool> abort_{false};
    // The archive itself: entries are read from it by the sizes the
    // directory gives, which may pass 4 GiB.
    int archiveFd_ = -1;
    QString error_;
};

class DecompressThread : public QThread {
    Q_OBJECT
public:
    explicit DecompressThread(const QString& archive, QObject* parent = nullptr);
    ~DecompressThread() override;

    void abort() { decompress_->abort(); }
    bool isAbort() const { return decompress_->isAbort(); }

    // Valid once finished() has been emitted.
    const QString& archive() const { return archive_; }
    const QString& target() const { return target_; }
    const QStringList& extracted() const { return extracted_; }
    const QString& errorMessage() const { return error_; }

signals:
    void progress(int unzipped, int total);

private slots:
    void unzipProgress(int unzipped, int total);

protected:
    void run() override;

private:
    Decompress* decompress_;
    QString archive_;
    QString target_;
    QStringList extracted_;
    QString error_;
};
