#include "ZQUtilities.h"

#include "AppConstants.h"
#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QLocale>
#include <QMessageBox>
#include <QUrl>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("NS_ZQUtilities", text); }

void warnNotLoaded(const QString& path)
{
    QMessageBox::warning(nullptr, STR_APP_TITLE, tr("Failed to load \"%1\" document.").arg(path), QMessageBox::Ok);
}

// A desktop without the opener cannot show any document: say so, and where
// the file is, so that it can be opened by hand.
void warnNoViewer(const QString& path)
{
    QMessageBox::warning(nullptr, STR_APP_TITLE,
                         tr("No program to show documents is installed (\"%1\" could not be started).\n"
                            "The document is here:\n%2")
                             .arg(QString::fromStdString(LSOpenerProgram()), path),
                         QMessageBox::Ok);
}

enum class Launch { kOpened, kRefused, kNoViewer, kFailed };

// [opener's reaper thread] The viewer runs detached: when it ends with a
// failure, the warning goes to the GUI thread.
void reportLateFailure(const QString& path, int result)
{
    if (result == noErr)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [path, result] {
            if (result == kLSLaunchFailedErr)
                warnNoViewer(path);
            else
                warnNotLoaded(path);
        },
        Qt::QueuedConnection);
}

// Starts the viewer and does not wait for it: a viewer may stay in the
// foreground as long as the document is open.
Launch launch(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (path.isEmpty() || !url.isValid()) {
        QMessageBox::critical(nullptr, "Jaguar",
                              tr("Due to some technical difficulties, your help file can not be opened at this time."),
                              QMessageBox::Ok);
        return Launch::kRefused;
    }
    const QString file = url.toLocalFile();
    switch (LSOpenDocumentDetached(file.toStdString(), [file](int result) { reportLateFailure(file, result); })) {
    case noErr:
        return Launch::kOpened;
    case kLSLaunchFailedErr:
        return Launch::kNoViewer;
    default:
        return Launch::kFailed;
    }
}

bool showDocument(const QString& path)
{
    if (!path.isEmpty()) {
        switch (launch(path)) {
        case Launch::kOpened:
            return true;
        case Launch::kNoViewer:
            warnNoViewer(path);
            return false;
        default:
            break;
        }
    }
    warnNotLoaded(path);
    return false;
}

}  // namespace

QString NS_ZQUtilities::findHelpDocument(const QString& resourcesDir, const QString& name, const QString& language)
{
    if (name.isEmpty())
        return QString();
    for (const QString& lang : {language, QString("English")}) {
        if (lang.isEmpty())
            continue;
        const QFileInfo doc(resourcesDir + "/" + lang + ".lproj/" + name);
        if (doc.isFile())
            return doc.absoluteFilePath();
    }
    return QString();
}

bool NS_ZQUtilities::showHelpDocumentation(QWidget*, const QString& name, const QString&)
{
    const QString language = QLocale::languageToString(QLocale::system().language());
    const QString resources = applicationResourcesPath();
    QString path = findHelpDocument(resources, name, language);
    // Not there: the warning names the English document's place, where it
    // was looked for last.
    if (path.isEmpty() && !name.isEmpty())
        path = QDir::cleanPath(resources + "/English.lproj/" + name);
    return showDocument(path);
}

bool NS_ZQUtilities::showHelpDocumentation(QWidget*, const QString& path) { return showDocument(path); }

// A refused path was not opened: false, so that the caller warns too. A
// viewer that started and later fails is reported when it ends.
bool NS_ZQUtilities::launchHelpSystem(const QString& path, QWidget*) { return launch(path) == Launch::kOpened; }
