// What the updater's tests share: real local servers (python3's http.server
// and pyftpdlib on 127.0.0.1), ZIP archives made on the spot, a private
// folder, and a driver that answers the run's dialogs and message boxes.
#pragma once

#include "ChildProcess.h"

#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTimer;
class QWidget;
class ConfirmUpdateDlg;

namespace updtest {

// The first member of a fixture that holds widgets: the application exists
// before them.
struct AppFirst {
    AppFirst();
};

// A server process of our own; stopped when the object goes, and with the
// test process however that ends.
class LocalServer {
public:
    ~LocalServer();
    // python3 -m http.server on a free port, serving `folder`.
    bool startHttp(const QString& folder);
    // python3 -m pyftpdlib (anonymous, read-only) on `port`.
    bool startFtp(const QString& folder, quint16 port);
    // python3 running `code` with a free port as its first argument.
    bool startScript(const QString& code);
    void stop();
    quint16 port() const { return port_; }
    QString url(const QString& path) const;

private:
    bool startOnFreePort(const std::function<QStringList()>& arguments);
    bool waitListening();
    zqtest::ChildProcess process_;
    quint16 port_ = 0;
};

// An HTTP server in this process that answers every request with `response`
// (status line, headers and body as given), `delayMs` after the request
// came, and then closes the connection.
class CannedServer {
public:
    explicit CannedServer(const QByteArray& response, int delayMs = 0);
    ~CannedServer();
    quint16 port() const;
    QString url(const QString& path) const;
    int requests() const { return requests_; }

private:
    std::unique_ptr<QTcpServer> server_;
    QByteArray response_;
    int delayMs_;
    int requests_ = 0;
};

quint16 freePort();
// Whether this process may listen on 127.0.0.1:port (21 needs root).
bool canListen(quint16 port);

struct ZipEntry {
    std::string name;
    std::string data;
    unsigned mode = 0100644;  // Unix mode; S_IFDIR for folders, S_IFLNK for links
    // A declared size other than the data's (0: the real one); stored raw.
    unsigned long declaredSize = 0;
};
// Writes a ZIP made on a Unix system; false when minizip fails.
bool writeZip(const QString& path, const std::vector<ZipEntry>& entries);
// Writes a ZIP64 archive of one entry: `zeros` zero bytes followed by
// `tail`, deflated (a few bytes per MiB of zeros).
bool writeZip64Zeros(const QString& path, const std::string& name, quint64 zeros, const std::string& tail);

// An entry written byte by byte: `stored` as it lies in the archive
// (deflated raw when `deflated`), with the sizes and checksum given. A size
// marked zip64 is escaped (0xFFFFFFFF) in the directory and carried in the
// ZIP64 extra field, unpacked size first; the local header then carries both.
struct RawZipEntry {
    std::string name;
    std::string stored;
    bool deflated = false;
    quint32 crc = 0;
    quint64 size = 0;
    quint64 packed = 0;  // 0: the stored bytes' length
    bool zip64Size = false;
    bool zip64Packed = false;
    quint64 leadingZeros = 0;  // stored before `stored`, as a hole in the file
};
// With more than 4 GiB before the directory, the ZIP64 end records say where
// it starts.
bool writeRawZip(const QString& path, const std::vector<RawZipEntry>& entries);
// `data` deflated raw, as a ZIP entry stores it.
std::string deflateRaw(const std::string& data);

// The memory this process holds now, in bytes: under AddressSanitizer the
// heap in use (freed blocks it keeps in quarantine are not counted),
// otherwise the resident memory.
qint64 memoryInUse();

bool writeFile(const QString& path, const QByteArray& data, bool executable = false);
QByteArray readFile(const QString& path);

// Answers, while it lives, every message box (by `answer`, Ok by default,
// which is also "Continue"; NoButton leaves the box open) and every confirm
// dialog (by `onDialog`, Start by default); records what it saw.
class DialogDriver {
public:
    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    std::function<QMessageBox::StandardButton(const QString& text)> answer;
    std::function<void(ConfirmUpdateDlg*)> onDialog;
    // A file dialog's choice: the path it accepts; empty (or unset) cancels.
    std::function<QString()> saveAs;

    QStringList texts;  // every message box's text, in order
    std::vector<QMessageBox::Icon> icons;
    int dialogs = 0;

private:
    void poll();
    QTimer* timer_;
};

}  // namespace updtest
