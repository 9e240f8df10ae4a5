#include "DownloadPrg.h"

#include "Downloader.h"
#include "ZQUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QUrl>

#include <memory>

DownloadPrg::DownloadPrg(QWidget* parentWidget, const QString& url, const QString& folder, bool install,
                         const ItemData* data)
    : UpdateAction(parentWidget),
      downloader_(new Downloader(parentWidget, true, this)),
      url_(url),
      folder_(folder),
      install_(install),
      data_(data ? *data : ItemData())
{
    connect(downloader_, &Downloader::finished, this, &DownloadPrg::finish);
    // What is to be installed must arrive whole, and only its size shows that.
    downloader_->setRequireLength(install);
}

DownloadPrg::~DownloadPrg() = default;

void DownloadPrg::exec() { downloader_->download(QUrl(url_), folder_); }

bool DownloadPrg::action() { return true; }

void DownloadPrg::finish(const QStringList& files)
{
    if (files.isEmpty()) {
        emit finished(false);
        return;
    }
    downloaded_ = files.first();
    emit finished(action());
}

namespace {

// Release notes of this run of the application: in a folder of its own that
// only the user can enter, made on first use and removed when the
// application quits (or, at the latest, when the process ends).
std::unique_ptr<QTemporaryDir>& notesFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

QString releaseNotesFolder()
{
    std::unique_ptr<QTemporaryDir>& folder = notesFolder();
    if (!folder) {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zq640-notes-XXXXXX"));
        if (!made->isValid())
            return QString();
        folder = std::move(made);
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { NS_DownloadPrg::removeReleaseNotes(); });
    }
    return folder->path();
}

}  // namespace

QString NS_DownloadPrg::releaseNotesFolderInUse()
{
    return notesFolder() ? notesFolder()->path() : QString();
}

void NS_DownloadPrg::removeReleaseNotes() { notesFolder().reset(); }

ShowPDF::ShowPDF(QWidget* parentWidget, const QString& url)
    : DownloadPrg(parentWidget, url, releaseNotesFolder(), true)
{
    downloader_->setRequireLength(false);
    downloader_->setAutoNumber(true);
    if (folder_.isEmpty())
        url_.clear();  // no private folder: nothing is fetched
}

bool ShowPDF::action()
{
    if (QFileInfo(downloaded_).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return false;
    return NS_ZQUtilities::showHelpDocumentation(parentWidget_, downloaded_);
}
