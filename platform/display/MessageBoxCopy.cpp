/*
 * An event filter on the application object watches key presses; when the copy key falls in a
 * QMessageBox, it puts that box's text on the clipboard and consumes the key.
 */
#include "MessageBoxCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

class BoxCopyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application filter also sees events of objects that are not widgets, so this check is
        // what makes the cast to QWidget below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
            return false;
        // The key reaches the focused button first, then the box.
        auto* box = qobject_cast<QMessageBox*>(static_cast<QWidget*>(watched)->window());
        if (!box)
            return false;
        QGuiApplication::clipboard()->setText(MessageBoxCopy::textOf(*box));
        return true;
    }
};

}  // namespace

void MessageBoxCopy::install(QApplication& app)
{
    // The name marks the filter among app's children; as a child it is deleted with app.
    static const QString kName = QStringLiteral("MessageBoxCopy");
    if (app.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new BoxCopyFilter(&app);
    filter->setObjectName(kName);
    app.installEventFilter(filter);
}

QString MessageBoxCopy::textOf(const QMessageBox& box)
{
    const QString more = box.informativeText();
    return more.isEmpty() ? box.text() : box.text() + "\n\n" + more;
}
