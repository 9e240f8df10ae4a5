#include "UpdaterTestSupport.h"

#include "ConfirmUpdateDlg.h"
#include "TestApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <zip.h>

namespace updtest {

AppFirst::AppFirst() { zqtest::ensureApp(); }

namespace {

QString python()
{
    const QString configured = qEnvironmentVariable("ZQ640_PYTHON3");
    return configured.isEmpty() ? QStringLiteral("/usr/bin/python3") : configured;
}

}  // namespace

quint16 freePort()
{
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
        process_.waitForFinished(10000);
    }
}

bool LocalServer::startHttp(const QString& folder)
{
    port_ = freePort();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(python(), {"-m", "http.server", QString::number(port_), "--bind", "127.0.0.1", "--directory",
                              folder});
    return waitListening();
}

bool LocalServer::startFtp(const QString& folder, quint16 port)
{
    port_ = port;
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(python(), {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port_), "-d", folder});
    return waitListening();
}

bool LocalServer::waitListening()
{
    if (!process_.waitForStarted(10000))
        return false;
    for (int i = 0; i < 200; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port_);
        if (probe.waitForConnected(100))
            return true;
        if (process_.state() == QProcess::NotRunning)
            return false;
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
        info.external_fa = uLong(e.mode) << 16;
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
    return zipClose(zip, nullptr) == ZIP_OK && ok;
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
        if (!w->isVisible() || w->property("updtestSeen").toBool())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            box->setProperty("updtestSeen", true);
            texts << box->text();
            icons.push_back(box->icon());
            const QMessageBox::StandardButton b = answer ? answer(box->text()) : QMessageBox::Ok;
            if (QAbstractButton* button = box->button(b))
                button->click();
            else
                box->done(-1);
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
