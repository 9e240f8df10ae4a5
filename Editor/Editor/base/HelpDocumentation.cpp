#include "ZQUtilities.h"

#include "AppConstants.h"
#include "Folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QUrl>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("NS_ZQUtilities", text); }

void warnNotLoaded(const QString& path)
{
    QMessageBox::warning(nullptr, STR_APP_TITLE, tr("Failed to load \"%1\" document.").arg(path), QMessageBox::Ok);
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

bool NS_ZQUtilities::showHelpDocumentation(QWidget* widget, const QString& name, const QString&)
{
    const QString language = QLocale::languageToString(QLocale::system().language());
    const QString path = findHelpDocument(applicationResourcesPath(), name, language);
    if (!path.isEmpty() && launchHelpSystem(path, widget))
        return true;
    warnNotLoaded(path);
    return false;
}

bool NS_ZQUtilities::showHelpDocumentation(QWidget* widget, const QString& path)
{
    if (!path.isEmpty() && launchHelpSystem(path, widget))
        return true;
    warnNotLoaded(path);
    return false;
}

bool NS_ZQUtilities::launchHelpSystem(const QString& path, QWidget*)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (path.isEmpty() || !url.isValid()) {
        QMessageBox::critical(nullptr, "Jaguar",
                              tr("Due to some technical difficulties, your help file can not be opened at this time."),
                              QMessageBox::Ok);
        // The document was not opened: say so, so that the caller warns too.
        return false;
    }
    return LSOpenDocument(url.toLocalFile().toStdString()) == noErr;
}
