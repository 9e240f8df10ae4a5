#include "DownloadPrg.h"

#include "Downloader.h"
#include "ZQUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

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

ShowPDF::ShowPDF(QWidget* parentWidget, const QString& url)
    : DownloadPrg(parentWidget, url, QDir::tempPath(), true)
{
    downloader_->setAutoNumber(true);
}

bool ShowPDF::action()
{
    if (QFileInfo(downloaded_).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return false;
    return NS_ZQUtilities::showHelpDocumentation(parentWidget_, downloaded_);
}
