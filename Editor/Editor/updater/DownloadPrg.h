// The update step that downloads one chosen item, and its variant that
// fetches a release-notes document and opens it.
#pragma once

#include "UpdateAction.h"

#include <QStringList>

class Downloader;

namespace NS_DownloadPrg {
// The private folder holding this run's release notes, or empty before the
// first; removeReleaseNotes() deletes it with what it holds (at quit).
QString releaseNotesFolderInUse();
void removeReleaseNotes();
}  // namespace NS_DownloadPrg

// [main thread] all methods.
class DownloadPrg : public UpdateAction {
    Q_OBJECT
public:
    DownloadPrg(QWidget* parentWidget, const QString& url, const QString& folder, bool install,
                const ItemData* data = nullptr);
    ~DownloadPrg() override;

    void exec() override;
    // What to do with the downloaded file; the step's report.
    virtual bool action();

    bool isInstall() const { return install_; }
    const ItemData& itemData() const { return data_; }
    const QString& downloadedPath() const { return downloaded_; }
    const QString& url() const { return url_; }
    const QString& folder() const { return folder_; }
    Downloader* downloader() const { return downloader_; }

public slots:
    void finish(const QStringList& files);

protected:
    Downloader* downloader_;
    QString url_;
    QString folder_;
    bool install_;
    ItemData data_;
    QString downloaded_;
};

// [main thread] all methods.
class ShowPDF : public DownloadPrg {
    Q_OBJECT
public:
    ShowPDF(QWidget* parentWidget, const QString& url);
    bool action() override;
};
