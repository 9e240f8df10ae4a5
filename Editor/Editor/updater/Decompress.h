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
    // The whole directory: names, links, the declared total against the
    // limit and the free space of `target`.
    bool checkEntries(void* zip, const QString& archive, const QString& target, quint64* total);
    // The open entry (raw) into `path`: exactly `declared` bytes with the
    // checksum `crc`, or it fails and leaves no file.
    bool extractEntry(void* zip, const QString& path, bool deflated, quint64 declared, quint32 crc, bool executable);

    std::atomic<bool> abort_{false};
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
