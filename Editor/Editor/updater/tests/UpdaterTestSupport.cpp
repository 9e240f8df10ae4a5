/*
 * Gives the updater tests their surroundings: servers on this machine, zip archives and a hand for
 * the dialogs. LocalServer runs a Python server as a child process and reports success only once
 * that child itself holds the listening socket, while CannedServer answers with fixed bytes from
 * inside the test and needs its event loop to run. Two of the archive writers go through minizip;
 * writeRawZip lays out the records itself, so that a header can state sizes its data does not
 * have. DialogDriver polls the top-level windows from a timer, which keeps firing inside the event
 * loop of a modal dialog.
 */
#include "UpdaterTestSupport.h"

#include "ConfirmUpdateDlg.h"
#include "TestApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHostAddress>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

#include <unistd.h>

#include <zip.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace updtest {

AppFirst::AppFirst() { zqtest::ensureApp(); }

namespace {

QString python()
{
    // The variable can name another interpreter, for instance one that has pyftpdlib, which
    // startFtp needs and which does not come with Python.
    const QString configured = qEnvironmentVariable("ZQ640_PYTHON3");
    return configured.isEmpty() ? QStringLiteral("/usr/bin/python3") : configured;
}

// Whether process `pid` holds a socket listening on TCP `port`. A server
// that could not bind its port (another test's took it since freePort)
// leaves a connection to that port answered by the other: only the
// socket's owner tells them apart.
bool listensOn(qint64 pid, quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The kernel writes ports as four capital hex digits: 8080 becomes ":1F90" and 80 becomes
    // ":0050". The padding keeps the suffix from matching the end of a longer number.
    const QByteArray portSuffix = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QSet<QByteArray> inodes;
    for (const QByteArray& line : table.readAll().split('\n')) {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        const QList<QByteArray> f = line.simplified().split(' ');
        // f[1] is the local address, f[3] the state and f[9] the inode. The size check passes over
        // the empty line at the end of the table.
        if (f.size() > 9 && f[1].endsWith(portSuffix) && f[3] == "0A")  // 0A: listening
            inodes.insert("socket:[" + f[9] + "]");
    }
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // An open socket appears in the fd folder as a link reading "socket:[inode]". readlink
        // does not terminate the text, so its length is taken from n; a longer link target is cut
        // off and simply does not match.
        char target[64];
        const ssize_t n = ::readlink(QFile::encodeName(fds + '/' + fd).constData(), target, sizeof target - 1);
        if (n > 0 && inodes.contains(QByteArray(target, int(n))))
            return true;
    }
    return false;
}

}  // namespace

// Answers each request with the same bytes, whatever path it asks for. The listening starts at the
// end of the constructor, after the handler is connected, on a port chosen by the system.
CannedServer::CannedServer(const QByteArray& response, int delayMs)
    : server_(std::make_unique<QTcpServer>()), response_(response), delayMs_(delayMs)
{
    QObject::connect(server_.get(), &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // Each connection has its own buffer, shared with its handler, because a request may
            // arrive in several pieces and is complete only at the blank line that ends its
            // header.
            auto buffered = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffered] {
                buffered->append(socket->readAll());
                if (!buffered->contains("\r\n\r\n") || buffered->isEmpty())
                    return;
                buffered->clear();
                ++requests_;
                // The socket is the timer's context: if the client hangs up during the delay, the
                // socket is deleted and the reply is dropped with it.
                QTimer::singleShot(delayMs_, socket, [this, socket] {
                    socket->write(response_);
                    // Closes only after the bytes just written have been sent.
                    socket->disconnectFromHost();
                });
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    server_->listen(QHostAddress::LocalHost, 0);
}

CannedServer::~CannedServer() = default;

quint16 CannedServer::port() const { return server_->serverPort(); }

QString CannedServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(path);
}

quint16 freePort()
{
    // The port is free again as soon as the probe is destroyed on return, so another process can
    // take it before the caller binds it. startOnFreePort tries again for that reason.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool canListen(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

LocalServer::~LocalServer() { stop(); }

void LocalServer::stop()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        // Waits for the child to be gone, so that its port no longer answers when stop() returns.
        process_.waitForFinished(10000);
    }
}

bool LocalServer::startHttp(const QString& folder)
{
    return startOnFreePort([&] {
        return QStringList{"-m", "http.server", QString::number(port_), "--bind", "127.0.0.1", "--directory", folder};
    });
}

// The arguments come as a function because they contain port_, which changes with each attempt;
// they are built only after the new port is set.
bool LocalServer::startOnFreePort(const std::function<QStringList()>& arguments)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    // A port taken between freePort and the server's bind ends the server:
    // it starts again on another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        process_.start(python(), arguments());
        if (waitListening())
            return true;
        // A child that is still running but does not listen did not lose its port to another, so a
        // new one would not help. It is left to stop(), which the destructor calls.
        if (process_.state() != QProcess::NotRunning)
            return false;
    }
    return false;
}

bool LocalServer::startFtp(const QString& folder, quint16 port)
{
    // The caller chooses the port, so there is one attempt and no change to another port.
    port_ = port;
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(python(), {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port_), "-d", folder});
    return waitListening();
}

bool LocalServer::startScript(const QString& code)
{
    // With "-c" the script finds the port as sys.argv[1].
    return startOnFreePort([&] { return QStringList{"-c", code, QString::number(port_)}; });
}

bool LocalServer::waitListening()
{
    if (!process_.waitForStarted(10000))
        return false;
    // 400 rounds of 50 ms give the server about 20 s. A child that ends earlier, for instance
    // because its port was taken, returns false with the state NotRunning, which is what
    // startOnFreePort looks at before it tries again. qWait keeps the event loop running, so that
    // QProcess notices the end.
    for (int i = 0; i < 400; ++i) {
        if (process_.state() == QProcess::NotRunning) {
            process_.waitForFinished(1000);
            return false;
        }
        if (listensOn(process_.processId(), port_))
            return true;
        QTest::qWait(50);
    }
    return false;
}

QString LocalServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path);
}

bool writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        // The upper 16 bits hold the Unix mode, file type included, so 040755 marks a folder.
        // Readers take it as such because the entry is marked as made on Unix, the 3 in (3 << 8) |
        // 20.
        info.external_fa = uLong(e.mode) << 16;
        // A declaredSize other than 0 makes the entry claim that size whatever data holds. In raw
        // mode minizip takes the size and checksum from the caller at the close and does not count
        // them itself.
        const bool raw = e.declaredSize != 0;
        const int method = raw ? 0 : Z_DEFLATED;
        ok = ok && zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                        Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                        Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0) == ZIP_OK;
        if (!e.data.empty())
            ok = ok && zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size())) == ZIP_OK;
        if (raw) {
            const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()));
            ok = ok && zipCloseFileInZipRaw(zip, e.declaredSize, crc) == ZIP_OK;
        } else {
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
    }
    // zipClose comes first in the condition so that the file is closed even after an earlier
    // failure.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool writeZip64Zeros(const QString& path, const std::string& name, quint64 zeros, const std::string& tail)
{
    // One MiB of zeros deflated with a full flush: a block that stands on its
    // own, so the stream is that block repeated and a final one for the tail.
    constexpr uInt kMiB = 1u << 20;
    std::string block;
    uLong blockCrc = 0;
    {
        const std::string input(kMiB, '\0');
        z_stream z{};
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        // The 64 bytes beyond the bound leave room for the marker that the flush adds, so one
        // deflate() call can take all the input; the check below fails if it did not.
        std::string out(deflateBound(&z, kMiB) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z.avail_in = kMiB;
        z.next_out = reinterpret_cast<Bytef*>(&out[0]);
        z.avail_out = uInt(out.size());
        const int rc = deflate(&z, Z_FULL_FLUSH);
        block = out.substr(0, out.size() - z.avail_out);
        deflateEnd(&z);
        if (rc != Z_OK || z.avail_in != 0)
            return false;
        blockCrc = crc32(0, reinterpret_cast<const Bytef*>(input.data()), kMiB);
    }
    std::string last;
    {
        z_stream z{};
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        std::string out(deflateBound(&z, uLong(tail.size())) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(tail.data()));
        z.avail_in = uInt(tail.size());
        z.next_out = reinterpret_cast<Bytef*>(&out[0]);
        z.avail_out = uInt(out.size());
        const int rc = deflate(&z, Z_FINISH);
        last = out.substr(0, out.size() - z.avail_out);
        deflateEnd(&z);
        if (rc != Z_STREAM_END)
            return false;
    }
    // Only whole blocks can be repeated, so zeros has to be a multiple of 1 MiB; 5 GiB, for
    // example, are 5120 blocks.
    if (zeros % kMiB != 0)
        return false;
    const quint64 blocks = zeros / kMiB;
    uLong crc = 0;
    // The checksum of the whole is put together from that of one block, without going over all the
    // zeros.
    for (quint64 i = 0; i < blocks; ++i)
        crc = crc32_combine(crc, blockCrc, kMiB);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(tail.data()), uInt(tail.size()));

    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    zip_fileinfo info{};
    info.external_fa = uLong(0100644) << 16;
    // The 1 after the level asks for raw mode, as the data is already deflated, and the last 1
    // asks for zip64, without which sizes from 4 GiB on could not be recorded.
    bool ok = zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_BEST_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                      0, (3 << 8) | 45, 0, 1) == ZIP_OK;
    for (quint64 i = 0; ok && i < blocks; ++i)
        ok = zipWriteInFileInZip(zip, block.data(), unsigned(block.size())) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, last.data(), unsigned(last.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZipRaw64(zip, zeros + tail.size(), crc) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

namespace {

void put16(std::string& out, quint32 v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
// Zip numbers are little-endian: 0x04034b50 comes out as 50 4b 03 04, which begins with the
// letters "PK".
void put32(std::string& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(std::string& out, quint64 v)
{
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}

}  // namespace

std::string deflateRaw(const std::string& data)
{
    z_stream z{};
    // Negative window bits leave out the zlib header and checksum, which a zip entry must not
    // have.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

bool writeRawZip(const QString& path, const std::vector<RawZipEntry>& entries)
{
    constexpr quint32 kEscape = 0xFFFFFFFFu;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = true;
    auto write = [&](const std::string& bytes) {
        ok = ok && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    };
    std::string directory;
    for (const RawZipEntry& e : entries) {
        // A packed of 0 means the true length, leadingZeros plus stored; any other value is
        // written as given, even if the data differs.
        const quint64 packed = e.packed ? e.packed : e.leadingZeros + e.stored.size();
        const quint32 offset = quint32(file.pos());
        const bool zip64 = e.zip64Size || e.zip64Packed;
        std::string localExtra;
        // Once either size is asked for as zip64, the local header escapes both and carries both,
        // 16 bytes in all. The directory entry further down escapes only those asked for and lists
        // only these, in the fixed order size, then packed.
        if (zip64) {
            put16(localExtra, 0x0001);
            put16(localExtra, 16);
            put64(localExtra, e.size);
            put64(localExtra, packed);
        }
        std::string header;
        put32(header, 0x04034b50);
        put16(header, zip64 ? 45 : 20);
        put16(header, 0);
        put16(header, e.deflated ? 8 : 0);
        put16(header, 0);
        // A DOS date of 1 January 1980: year 0, month 1 << 5, day 1. The time before it is 0.
        put16(header, 0x21);
        put32(header, e.crc);
        put32(header, zip64 ? kEscape : quint32(packed));
        put32(header, zip64 ? kEscape : quint32(e.size));
        put16(header, quint32(e.name.size()));
        put16(header, quint32(localExtra.size()));
        write(header + e.name + localExtra);
        // Moving past the end leaves a hole that reads as zeros and, where the file system
        // supports it, takes no disk space.
        if (e.leadingZeros)
            ok = ok && file.seek(file.pos() + qint64(e.leadingZeros));
        write(e.stored);

        std::string extra;
        if (zip64) {
            std::string values;
            if (e.zip64Size)
                put64(values, e.size);
            if (e.zip64Packed)
                put64(values, packed);
            put16(extra, 0x0001);
            put16(extra, quint32(values.size()));
            extra += values;
        }
        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 45);
        put16(directory, zip64 ? 45 : 20);
        put16(directory, 0);
        put16(directory, e.deflated ? 8 : 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, e.crc);
        put32(directory, e.zip64Packed ? kEscape : quint32(packed));
        put32(directory, e.zip64Size ? kEscape : quint32(e.size));
        put16(directory, quint32(e.name.size()));
        put16(directory, quint32(extra.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, quint32(0100644) << 16);
        put32(directory, offset);
        directory += e.name + extra;
    }
    const quint64 start = quint64(file.pos());
    write(directory);
    // From 0xFFFFFFFF on, the start of the directory does not fit the 32-bit field, so a zip64 end
    // record and its locator are written as well, and the escape value in the plain end record
    // sends readers to them.
    const bool far = start >= kEscape;
    std::string end;
    if (far) {
        const quint64 record = quint64(file.pos());
        put32(end, 0x06064b50);
        // The size of the rest of the record: 2 + 2 + 4 + 4 bytes and four 8-byte numbers make 44.
        put64(end, 44);
        put16(end, 45);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        put64(end, entries.size());
        put64(end, entries.size());
        put64(end, directory.size());
        put64(end, start);
        put32(end, 0x07064b50);
        put32(end, 0);
        put64(end, record);
        put32(end, 1);
    }
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(entries.size()));
    put16(end, quint32(entries.size()));
    put32(end, quint32(directory.size()));
    put32(end, far ? kEscape : quint32(start));
    put16(end, 0);
    write(end);
    file.close();
    // close() writes out what is still buffered, so the error is asked for after it.
    return ok && file.error() == QFileDevice::NoError;
}

// With AddressSanitizer this counts allocated heap bytes, because freed memory it holds back would
// still show as resident; otherwise it is the resident size, with "2048 kB" giving 2097152. The
// two cannot be compared with each other, and -1 means that no figure was found.
qint64 memoryInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
#endif
}

bool writeFile(const QString& path, const QByteArray& data, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a test comparing a log's content fails and
    // does not crash.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

DialogDriver::DialogDriver() : timer_(new QTimer)
{
    QObject::connect(timer_, &QTimer::timeout, [this] { poll(); });
    timer_->start(5);
}

DialogDriver::~DialogDriver() { delete timer_; }

void DialogDriver::poll()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A window is handled once. Without the mark, a box left open on purpose would be noted
        // again every 5 ms.
        if (!w->isVisible() || w->property("updtestSeen").toBool())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // Marked before any button is pressed or callback called, since those may run an event
            // loop in which the timer polls again.
            box->setProperty("updtestSeen", true);
            texts << box->text();
            icons.push_back(box->icon());
            const QMessageBox::StandardButton b = answer ? answer(box->text()) : QMessageBox::Ok;
            // The box stays open for the test to answer; its text and icon are already noted.
            if (b == QMessageBox::NoButton)
                continue;
            // A box without the wanted button is closed with -1, so that it does not stay open and
            // block the run.
            if (QAbstractButton* button = box->button(b))
                button->click();
            else
                box->done(-1);
        } else if (auto* files = qobject_cast<QFileDialog*>(w)) {
            files->setProperty("updtestSeen", true);
            const QString path = saveAs ? saveAs() : QString();
            if (path.isEmpty()) {
                files->reject();
            } else {
                files->selectFile(path);
                // Called through QDialog because done() is protected in QFileDialog; being
                // virtual, it still runs the file dialog's own version.
                static_cast<QDialog*>(files)->done(QDialog::Accepted);
            }
        } else if (auto* dlg = qobject_cast<ConfirmUpdateDlg*>(w)) {
            dlg->setProperty("updtestSeen", true);
            ++dialogs;
            if (onDialog)
                onDialog(dlg);
            else
                dlg->pushButton_start->click();
        }
    }
}

}  // namespace updtest
