// One step of an update run, and the owning lists the run keeps.
#pragma once

#include "UpdateXmlReader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// A list of pointers that deletes its elements when owning.
template <typename T>
// [main thread] all methods.
class NewObjList : public QList<T*> {
public:
    explicit NewObjList(bool owning = true) : owning_(owning) {}
    ~NewObjList() { clear(); }
    NewObjList(const NewObjList&) = delete;
    NewObjList& operator=(const NewObjList&) = delete;

    void clear()
    {
        if (owning_)
            qDeleteAll(*this);
        QList<T*>::clear();
    }
    // Empties the list without deleting.
    void release() { QList<T*>::clear(); }

private:
    bool owning_;
};

// A download that is to be installed.
struct DownloadedItem {
    QString path;
    ItemData data;
};

// [main thread] all methods.
class UpdateAction : public QObject {
    Q_OBJECT
public:
    explicit UpdateAction(QWidget* parentWidget);
    ~UpdateAction() override = default;

    virtual void exec() = 0;
    QWidget* parentWidget() const { return parentWidget_; }

signals:
    // true: go on with the next step; false: end the run.
    void finished(bool ok);

protected:
    QPointer<QWidget> parentWidget_;
};

using UpdateActionList = NewObjList<UpdateAction>;
using DownloadedList = NewObjList<DownloadedItem>;
