// What the preset tests share: files, the preset box's entries, a drop on
// a window, and XDG_DATA_DIRS set for one test.
#pragma once

#include "CustomComboBoxController.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <set>

namespace zqtest {

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

inline std::set<QString> entries(const CustomComboBoxController* box)
{
    std::set<QString> names;
    for (int i = 0; i < box->count(); ++i)
        names.insert(box->itemText(i));
    return names;
}

inline QString selectedEntry(const CustomComboBoxController* box)
{
    return box->currentIndex() < 0 ? QString() : box->itemText(box->currentIndex());
}

// Sends what a drag of the file onto the window and a drop there deliver;
// whether the drag was accepted.
inline bool dropOn(QWidget* window, const QString& file)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return true;
}

// XDG_DATA_DIRS for one test; unset with a null value.
class ScopedDataDirs {
public:
    explicit ScopedDataDirs(const QByteArray& value, const char* name = "XDG_DATA_DIRS")
        : name_(name), saved_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name))
    {
        set(value, !value.isNull());
    }
    ~ScopedDataDirs() { set(saved_, wasSet_); }
    ScopedDataDirs(const ScopedDataDirs&) = delete;
    ScopedDataDirs& operator=(const ScopedDataDirs&) = delete;

private:
    void set(const QByteArray& value, bool on) const
    {
        if (on)
            qputenv(name_, value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    QByteArray saved_;
    bool wasSet_;
};

}  // namespace zqtest
