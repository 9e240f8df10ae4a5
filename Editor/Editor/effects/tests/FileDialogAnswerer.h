// Answers the file dialogs that open while it lives, in order: a path
// selects that file and accepts, an empty string (or running out of
// answers) cancels. Records what each dialog asked.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QTimer;

namespace zqtest {

class FileDialogAnswerer {
public:
    struct Seen {
        QString title;
        QString directory;
        QStringList filters;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        bool confirmsOverwrite = true;
    };

    explicit FileDialogAnswerer(const QStringList& answers);
    ~FileDialogAnswerer();
    FileDialogAnswerer(const FileDialogAnswerer&) = delete;
    FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

    const std::vector<Seen>& seen() const { return seen_; }

private:
    void poll();

    QStringList answers_;
    std::vector<Seen> seen_;
    QTimer* timer_;
};

}  // namespace zqtest
