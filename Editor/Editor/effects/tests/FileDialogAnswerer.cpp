/*
 * Polls the application's top-level widgets every 5 ms and answers each visible QFileDialog once,
 * noting its settings first. The timer also fires inside the nested event loop of a modal dialog,
 * so a test blocked in exec() still gets its answer.
 */
#include "FileDialogAnswerer.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QVariant>

namespace zqtest {

FileDialogAnswerer::FileDialogAnswerer(const QStringList& answers) : answers_(answers), timer_(new QTimer)
{
    QObject::connect(timer_, &QTimer::timeout, [this] { poll(); });
    timer_->start(5);
}

FileDialogAnswerer::~FileDialogAnswerer() { delete timer_; }

void FileDialogAnswerer::poll()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible() || dialog->property("zqtestSeen").toBool())
            continue;
        // Set before answering, so a dialog that stays open after accept takes no second answer.
        dialog->setProperty("zqtestSeen", true);
        Seen s;
        s.title = dialog->windowTitle();
        s.directory = dialog->directory().absolutePath();
        s.filters = dialog->nameFilters();
        s.mode = dialog->acceptMode();
        s.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seen_.push_back(s);
        const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
        if (answer.isEmpty()) {
            dialog->reject();
            continue;
        }
        dialog->selectFile(answer);
        // accept() is protected in QFileDialog, so it is called by name.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    }
}

}  // namespace zqtest
