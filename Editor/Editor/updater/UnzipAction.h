// The update step that unpacks every downloaded ZIP archive, one thread per
// archive, and puts one launcher per archive into the run's steps. Its
// progress dialog goes when the last archive is done; a step that ends the
// run removes what it unpacked.
#pragma once

#include "UpdateAction.h"

#include <QHash>
#include <QList>
#include <QPointer>

class DecompressThread;
#include <QProgressDialog>

// [main thread] all methods; the threads report through queued signals.
class UnzipAction : public UpdateAction {
    Q_OBJECT
public:
    // The lists belong to the controller.
    UnzipAction(QWidget* parentWidget, DownloadedList* downloaded, UpdateActionList* actions);
    ~UnzipAction() override;

    void exec() override;
    // The shortest path with a program suffix; the first of equal ones.
    static QString getProgram(const QStringList& paths);
    QProgressDialog* progressDialog() const { return dialog_; }

public slots:
    void unzipProgress(int unzipped, int total);
    void unzipFinished();
    void canceled();

private:
    void closeProgress();

    DownloadedList* downloaded_;
    UpdateActionList* actions_;
    QPointer<QProgressDialog> dialog_;
    QList<DecompressThread*> running_;
    QHash<DecompressThread*, int> reported_;
    QStringList unpacked_;  // the folders of archives unpacked whole
};
