// The line edit that selectors, lists and text sliders open over a text to
// change it in place: frameless, all text selected, focused.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <Qt>

#include <functional>

class QObject;
class QWidget;

namespace NS_ZQUtilities {
class CustomLineEdit;
}

namespace NS_InPlaceEditor {

struct Look {
    QRect rect;  // in the owner's coordinates
    QString text;
    Qt::FocusPolicy focus = Qt::ClickFocus;
    int alignment = Qt::AlignCenter;
    int maxLength = 16;
    QColor background;  // invalid: the palette's
    QColor foreground;  // invalid: the palette's
};

// [main thread] A child editor of `owner` in the owner's font, shown and
// focused with its text selected. The caller connects editingFinished.
NS_ZQUtilities::CustomLineEdit* open(QWidget* owner, const Look& look);

// [main thread] Ends the editing of `editor` (nothing when it is null):
// `apply` takes the text while `editor` is still set; then `editor` is
// forgotten and deleted later. The focus change `apply` may cause does not
// end the editing a second time.
void finish(QObject* owner, NS_ZQUtilities::CustomLineEdit*& editor, const std::function<void()>& apply);

}  // namespace NS_InPlaceEditor
