// The steps that start what an archive brought: the firmware updater
// program (waited for) or an installer (the application then closes).
// Nothing is started that does not pass verifyTrust.
#pragma once

#include "UpdateAction.h"

#include <QMap>
#include <QProcess>

namespace NS_Launcher {
inline constexpr char STR_DEVICE_NAME[] = "ZQ640";
// The system installer: $ZQ640_INSTALLER, else the platform's.
QString systemInstaller();
inline constexpr char DEFAULT_INSTALLER[] = "/System/Library/CoreServices/Installer.app/Contents/MacOS/Installer";
// The file that runs an application bundle: Contents/MacOS/<name>, else
// <name> directly inside it; a plain file is itself.
QString executableOf(const QString& program);
}  // namespace NS_Launcher

// [main thread] all methods.
class Launcher : public UpdateAction {
    Q_OBJECT
public:
    Launcher(QWidget* parentWidget, const QString& program, const QMap<int, int>& groups);

    const QString& program() const { return program_; }
    const QMap<int, int>& groups() const { return groups_; }
    // The folder this run unpacked into; only what lies in it is started.
    void setUnpackFolder(const QString& folder) { unpackFolder_ = folder; }

    // true when `path` lies inside the unpack folder, is reached without
    // symbolic links, is a regular file (or, when allowed, a folder), and
    // is owned by the user and writable by nobody else.
    bool verifyTrust(const QString& path, bool allowFolder = false) const;

protected:
    // Asks with "Continue" and "Cancel"; a refusal reports false.
    bool confirm(const QString& text);
    // Tells the user that `path` is not started and reports false.
    void refuse(const QString& path);

    QString program_;
    QMap<int, int> groups_;
    QString unpackFolder_;
};

// [main thread] all methods.
class FirmUpdater : public Launcher {
    Q_OBJECT
public:
    FirmUpdater(QWidget* parentWidget, const QString& program, const QMap<int, int>& groups);
    void exec() override;

private slots:
    void process_finished(int exitCode, QProcess::ExitStatus status);
    void process_err(QProcess::ProcessError error);

private:
    QProcess* process_ = nullptr;
    bool reported_ = false;
};

// [main thread] all methods.
class ToolsUpdater : public Launcher {
    Q_OBJECT
public:
    ToolsUpdater(QWidget* parentWidget, const QString& program, const QMap<int, int>& groups, const QString& name);
    void exec() override;
    const QString& name() const { return name_; }

private:
    QString name_;
};
