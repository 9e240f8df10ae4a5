/*
 * Asks the user, checks the program on disk, starts it and reports through finished(). Both exec()
 * methods go through confirm() and verifyTrust(); confirm() and refuse() emit finished(false)
 * themselves, so after a refusal exec() just returns. FirmUpdater keeps its process and reports
 * when that ends, while ToolsUpdater starts a detached installer picked by file suffix and asks
 * the application to close. unpackFolder_ must be set before exec(), since verifyTrust() rejects
 * everything without it.
 */
#include "Launcher.h"

#include "UpdaterTexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tx(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

}  // namespace

QString NS_Launcher::systemInstaller()
{
    const QString installer = qEnvironmentVariable("ZQ640_INSTALLER");
    return installer.isEmpty() ? QString::fromLatin1(DEFAULT_INSTALLER) : installer;
}

QString NS_Launcher::executableOf(const QString& program)
{
    const QFileInfo info(program);
    if (!info.isDir())
        return program;
    // A folder is taken as a bundle: "Setup.app" gives "Setup.app/Contents/MacOS/Setup" if that
    // file exists, else "Setup.app/Setup". The latter is not tested here; a missing file fails
    // later in verifyTrust().
    const QString name = info.completeBaseName();
    const QString inner = program + QStringLiteral("/Contents/MacOS/") + name;
    if (QFileInfo(inner).isFile())
        return inner;
    return program + QLatin1Char('/') + name;
}

Launcher::Launcher(QWidget* parentWidget, const QString& program, const QMap<int, int>& groups)
    : UpdateAction(parentWidget), program_(program), groups_(groups)
{
}

bool Launcher::verifyTrust(const QString& path, bool allowFolder) const
{
    if (unpackFolder_.isEmpty() || path.isEmpty())
        return false;
    // cleanPath() resolves ".." in the text alone, so a path that climbs out of the folder fails
    // the prefix test below.
    const QString root = QDir::cleanPath(QFileInfo(unpackFolder_).absoluteFilePath());
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps "/t/ab" from counting as inside "/t/a"; the folder itself is rejected
    // as well.
    if (!full.startsWith(root + QLatin1Char('/')))
        return false;
    // Each level from the unpack folder down: no link, nobody else may write.
    QString walk = root;
    const QStringList parts = full.mid(root.size() + 1).split(QLatin1Char('/'));
    // Starts at -1 to check the unpack folder itself: for "/t/u" and "/t/u/a/b" the levels are
    // "/t/u", "/t/u/a" and "/t/u/a/b".
    for (int i = -1; i < parts.size(); ++i) {
        if (i >= 0)
            walk += QLatin1Char('/') + parts[i];
        struct stat st;
        // lstat() looks at a link itself, where stat() would describe what it points to and the
        // link test below could not work.
        if (::lstat(QFile::encodeName(walk).constData(), &st) != 0)
            return false;
        // Mode 0755 passes, while 0775 fails on the group's write bit.
        if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)))
            return false;
        const bool last = i == parts.size() - 1;
        if (!last && !S_ISDIR(st.st_mode))
            return false;
        // The last level must be a regular file, or a folder if the caller allows one; sockets,
        // devices and the like are refused.
        if (last && !S_ISREG(st.st_mode) && !(allowFolder && S_ISDIR(st.st_mode)))
            return false;
    }
    return true;
}

bool Launcher::confirm(const QString& text)
{
    if (NS_UpdaterTexts::confirmContinue(parentWidget_, text, tx("Launcher", "Continue"), tx("Launcher", "Cancel")))
        return true;
    emit finished(false);
    return false;
}

void Launcher::refuse(const QString& path)
{
    NS_UpdaterTexts::critical(parentWidget_,
                              tx("Launcher", "The program %1 could not be verified and is not started.").arg(path));
    emit finished(false);
}

FirmUpdater::FirmUpdater(QWidget* parentWidget, const QString& program, const QMap<int, int>& groups)
    : Launcher(parentWidget, program, groups)
{
}

void FirmUpdater::exec()
{
    // Static, so it keeps the translation in force at the first call.
    static const QString text =
        tx("FirmUpdater",
           "The system starts the %1 firmware update.<BR><BR>Close other applications before updating.<BR><B>While "
           "updating, make sure to never turn off the power of the %1 or unplug the cables.</B>")
            .arg(QLatin1String(NS_Launcher::STR_DEVICE_NAME));
    if (!confirm(text))
        return;
    const QString executable = NS_Launcher::executableOf(program_);
    if (!verifyTrust(executable)) {
        refuse(executable);
        return;
    }
    // Gives the owner the execute right that starting needs and takes all rights from group and
    // others.
    QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    process_ = new QProcess(this);
    connect(process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &FirmUpdater::process_finished);
    connect(process_, &QProcess::errorOccurred, this, &FirmUpdater::process_err);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start(executable, QStringList{QStringLiteral("-r")});
}

void FirmUpdater::process_finished(int exitCode, QProcess::ExitStatus status)
{
    // A crash emits both errorOccurred() and finished(), a failed start only the former; reported_
    // lets just the first one through.
    if (reported_)
        return;
    // Exit code 1 after a normal end reports true; code 0 or a crash reports false.
    reported_ = true;
    // The updater exits with 0 when the application must not go on.
    emit finished(status == QProcess::NormalExit && exitCode != 0);
}

void FirmUpdater::process_err(QProcess::ProcessError)
{
    if (reported_)
        return;
    reported_ = true;
    emit finished(false);
}

ToolsUpdater::ToolsUpdater(QWidget* parentWidget, const QString& program, const QMap<int, int>& groups,
                           const QString& name)
    : Launcher(parentWidget, program, groups), name_(name)
{
}

void ToolsUpdater::exec()
{
    const QString text = tx("ToolsUpdater",
                            "This application will terminate after the %1 installer launches.\n\nFollow the "
                            "on-screen instructions to install.\n(For details, refer to the installation guide "
                            "included in the compressed file. )")
                             .arg(name_);
    if (!confirm(text))
        return;
    const QString suffix = QFileInfo(program_).suffix().toLower();
    QString command;
    QStringList arguments;
    if (suffix == QLatin1String("msi")) {
        if (!verifyTrust(program_)) {
            refuse(program_);
            return;
        }
        command = QStringLiteral("msiexec.exe");
        // The copy is changed, not program_: "C:/t/a.msi" is passed with backslashes, because
        // msiexec reads a slash as the start of an option.
        arguments << QStringLiteral("/i") << QString(program_).replace(QLatin1Char('/'), QLatin1Char('\\'));
    } else if (suffix == QLatin1String("mpkg") || suffix == QLatin1String("pkg")) {
        // A package may be a folder, so one is accepted here.
        if (!verifyTrust(program_, true)) {
            refuse(program_);
            return;
        }
        command = NS_Launcher::systemInstaller();
        arguments << program_;
    } else {
        // Resolved before the check, so that the very file to be started is verified and not just
        // the bundle around it.
        command = NS_Launcher::executableOf(program_);
        if (!verifyTrust(command)) {
            refuse(command);
            return;
        }
        QFile::setPermissions(command, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // An argument vector, never a shell.
    if (!QProcess::startDetached(command, arguments)) {
        NS_UpdaterTexts::critical(parentWidget_, tx("ToolsUpdater", "The installer %1 could not be started.")
                                                     .arg(QFileInfo(command).fileName()));
        emit finished(false);
        return;
    }
    // Posted rather than sent, so the application handles the close only after control is back in
    // the event loop, with finished(true) already emitted. The event queue takes ownership of the
    // event.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QCloseEvent);
    emit finished(true);
}
