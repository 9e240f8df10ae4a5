// The application's list (MenuBox), the in-window list with in-place
// rename (ListBox), and the context-menu style.
#include "CMenuStyle.h"
#include "CustomLineEdit.h"
#include "ListBox.h"
#include "MenuBox.h"
#include "TestApp.h"
#include "WidgetTestBase.h"
#include "ZQUtilities.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using zqtest::wheel;

const QColor kRowBg(92, 92, 92);
const QColor kHighlightBg(16, 155, 190);

// Fills a list with `n` text rows of 15 pixels, 16 apart, 120 wide.
template <class List>
void fill(List* list, int n)
{
    // Row i covers y from i * 16 to i * 16 + 14, with a one pixel gap below it. The tests aim at i
    // * 16 + 5, which is well inside the row.
    for (int i = 0; i < n; ++i) {
        auto* row = new MenuBox::ItemData;
        row->rect = QRect(0, i * 16, 120, 15);
        // The text keeps 3 pixels clear at each side, so it ends at x 116. Tests that check a
        // row's colour read x 118, where no letter can be.
        row->textRect = row->rect.adjusted(3, 1, -3, -1);
        row->text = QString("Row %1").arg(i);
        list->addItem(row);
    }
    list->itemBgColor = kRowBg;
    list->itemHighlightBgColor = kHighlightBg;
    list->itemTextColor = QColor(153, 153, 153);
    list->itemHighlightTextColor = Qt::white;
    list->resize(120, n * 16);
}

void settle()
{
    // Deferred deletions are not carried out by ordinary event processing outside a running event
    // loop, so they are sent explicitly. Without this a closed list would still exist when a test
    // looks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    zqtest::processPosted();
}

// Signal names with their row, in order.
struct Log {
    std::vector<std::string> seen;
    // The connections hold a pointer to this log, so it has to exist whenever the box emits a
    // signal.
    void attach(MenuBox* box)
    {
        QObject::connect(box, &MenuBox::highlighted,
                         [this](int i) { seen.push_back("highlighted " + std::to_string(i)); });
        QObject::connect(box, &MenuBox::activated, [this](int i) { seen.push_back("activated " + std::to_string(i)); });
        QObject::connect(box, &MenuBox::selected, [this](int i) { seen.push_back("selected " + std::to_string(i)); });
        QObject::connect(box, &MenuBox::mouseWheelScrollUp, [this] { seen.push_back("wheel up"); });
        QObject::connect(box, &MenuBox::mouseWheelScrollDown, [this] { seen.push_back("wheel down"); });
    }
};

class MenuBoxTest : public ::testing::Test {
protected:
    void SetUp() override { zqtest::ensureApp(); }
};

TEST_F(MenuBoxTest, KeysMoveTheHighlightWithinTheRows)
{
    MenuBox box(nullptr, Qt::WindowFlags());
    fill(&box, 3);
    Log log;
    log.attach(&box);

    box.pageUp();
    EXPECT_EQ(box.currentItem(), -1) << "PageUp with nothing highlighted does nothing";
    // From no highlight at all a page step goes beyond three rows and is held to row 2.
    box.pageDown();
    EXPECT_EQ(box.currentItem(), 2) << "PageDown beyond the rows stops on the last";
    box.keyDown();
    box.pageDown();
    EXPECT_EQ(box.currentItem(), 2);
    // Three Ups from row 2 pass 1 and 0 and then stop; the third Up and the PageUp change nothing,
    // so the log gains just two entries.
    box.keyUp();
    box.keyUp();
    box.keyUp();
    box.pageUp();
    EXPECT_EQ(box.currentItem(), 0);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"highlighted 2", "highlighted 1", "highlighted 0"}))
        << "Down on the last row and Up on the first emit nothing";
    EXPECT_TRUE(box.item(0)->highlighted);
    EXPECT_FALSE(box.item(2)->highlighted);

    // An index past the end keeps the current row, while -1 is a valid request that clears the
    // highlight.
    box.setSelected(7);
    EXPECT_EQ(box.currentItem(), 0) << "a row the box does not have is ignored";
    box.setSelected(-1);
    EXPECT_EQ(box.currentItem(), -1);
    EXPECT_FALSE(box.item(0)->highlighted);
}

// A shown popup list that deletes itself when closed.
QPointer<MenuBox> popupList(int rows)
{
    // QPointer turns null when the box is deleted, which lets the tests see that closing really
    // destroyed it.
    QPointer<MenuBox> box = new MenuBox(nullptr, Qt::Popup);
    box->setAttribute(Qt::WA_DeleteOnClose);
    fill(box.data(), rows);
    box->show();
    return box;
}

TEST_F(MenuBoxTest, ClickingAHoveredRowChoosesItAndCloses)
{
    QPointer<MenuBox> box = popupList(4);
    Log log;
    log.attach(box);
    QSignalSpy gone(box.data(), &MenuBox::destroyMenuBox);

    // A move without a button highlights the row under the pointer, y 37 being in row 2. The
    // choice itself is reported on release, activated before selected.
    zqtest::mouseMove(box, {10, 2 * 16 + 5}, Qt::NoButton);
    zqtest::mousePress(box, {10, 2 * 16 + 5});
    zqtest::mouseRelease(box, {10, 2 * 16 + 5});
    EXPECT_EQ(log.seen, (std::vector<std::string>{"highlighted 2", "activated 2", "selected 2"}));
    // Closing only schedules the deletion, so the pointer and the destroy signal are checked after
    // this.
    settle();
    EXPECT_FALSE(box);
    EXPECT_EQ(gone.size(), 1);
}

TEST_F(MenuBoxTest, AReleaseWithoutAnArmedRowChoosesNothing)
{
    MenuBox box(nullptr, Qt::WindowFlags());
    fill(&box, 3);
    Log log;
    log.attach(&box);
    zqtest::mouseRelease(&box, {10, 5});
    EXPECT_TRUE(log.seen.empty());
    zqtest::mouseMove(&box, {10, 5}, Qt::NoButton);
    // The pointer leaves without a new move event, so the box has to drop the row on Leave.
    // Otherwise the release below, at the same spot, would choose row 0.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    zqtest::mouseRelease(&box, {10, 5});
    EXPECT_EQ(log.seen, (std::vector<std::string>{"highlighted 0"})) << "leaving disarms";
}

TEST_F(MenuBoxTest, APressOutsideClosesWithoutAChoice)
{
    QPointer<MenuBox> box = popupList(3);
    Log log;
    log.attach(box);
    // y 88 is below the three rows, which end at 48. The press alone closes the list, with no
    // release needed.
    zqtest::mousePress(box, {10, 3 * 16 + 40});
    settle();
    EXPECT_FALSE(box);
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(MenuBoxTest, WheelStepsNeverScrollTheWrongWay)
{
    MenuBox box(nullptr, Qt::WindowFlags());
    fill(&box, 3);
    Log log;
    log.attach(&box);
    wheel(&box, -120);
    wheel(&box, 120);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"wheel up", "wheel down"}));
    log.seen.clear();
    // The whole steps before left no remainder. Half a step must round to none in both directions;
    // rounding down would turn -60 into a full step.
    wheel(&box, -60);
    EXPECT_TRUE(log.seen.empty()) << "half a step toward the user is no step away from him";
    wheel(&box, -60);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"wheel up"}));
}

TEST_F(MenuBoxTest, RowsAreDrawnFromColoursOrTheirImage)
{
    MenuBox box(nullptr, Qt::WindowFlags());
    fill(&box, 3);
    box.setSelected(1);
    QImage shown = zqtest::painted(&box);
    EXPECT_EQ(QColor(shown.pixel(118, 5)), kRowBg);
    EXPECT_EQ(QColor(shown.pixel(118, 16 + 5)), kHighlightBg);

    // Two frames of 15 pixels stacked, the upper for normal rows and the lower for the highlighted
    // one. Once set, the image replaces the row colours.
    QImage rows(120, 30, QImage::Format_ARGB32_Premultiplied);
    rows.fill(Qt::red);
    for (int y = 15; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            rows.setPixel(x, y, qRgb(0, 0, 255));
    box.setRowImage(rows);
    shown = zqtest::painted(&box);
    EXPECT_EQ(shown.pixel(118, 5), qRgb(255, 0, 0)) << "normal frame";
    EXPECT_EQ(shown.pixel(118, 16 + 5), qRgb(0, 0, 255)) << "highlighted frame";
}

TEST_F(MenuBoxTest, ListBoxPressChoosesAtOnce)
{
    ListBox list(nullptr);
    fill(&list, 4);
    Log log;
    log.attach(&list);
    // Unlike the popup list, a ListBox reports the choice without an activated signal and stays
    // open.
    zqtest::click(&list, {10, 16 + 5});
    EXPECT_EQ(log.seen, (std::vector<std::string>{"highlighted 1", "selected 1"}));
    log.seen.clear();
    zqtest::click(&list, {10, 16 + 5});
    EXPECT_TRUE(log.seen.empty()) << "the highlighted row again: nothing";
    // The pointer passes over row 3, which would be highlighted in a MenuBox but must leave a
    // ListBox on row 1.
    zqtest::mouseMove(&list, {10, 3 * 16 + 5}, Qt::NoButton);
    EXPECT_EQ(list.currentItem(), 1) << "moves do not highlight";
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"highlighted 2"})) << "keys only highlight";
}

TEST_F(MenuBoxTest, ListBoxRenamesARowInPlace)
{
    ListBox list(nullptr);
    fill(&list, 3);
    // Selects row 1 first, so that the double clicks below work on a row that is already
    // highlighted.
    zqtest::click(&list, {10, 16 + 5});
    zqtest::mouseDoubleClick(&list, {10, 16 + 5});
    EXPECT_EQ(list.editor(), nullptr) << "not editable";

    list.editable = true;
    list.maxLength = 16;
    // Attached after the row was selected, so the log can only hold signals from the renaming.
    Log log;
    log.attach(&list);
    zqtest::mouseDoubleClick(&list, {10, 16 + 5});
    NS_ZQUtilities::CustomLineEdit* editor = list.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), list.item(1)->textRect);
    EXPECT_EQ(editor->selectedText(), "Row 1");
    EXPECT_EQ(editor->maxLength(), 16);
    editor->setText("Drums");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor is released through posted events, so it is expected to be gone only after this;
    // the new text is then in row 1 and its neighbours are unchanged.
    settle();
    EXPECT_EQ(list.editor(), nullptr);
    EXPECT_EQ(list.itemText(0), "Row 0");
    EXPECT_EQ(list.itemText(1), "Drums");
    EXPECT_EQ(list.itemText(2), "Row 2");
    EXPECT_TRUE(log.seen.empty()) << "renaming emits nothing; the owner reads the texts";
}

TEST_F(MenuBoxTest, TabNeverLeavesAListBox)
{
    QWidget window;
    auto* list = new ListBox(&window);
    fill(list, 3);
    // A second widget that accepts the focus, so that Tab has somewhere to go. Without it the list
    // would keep the focus for lack of a neighbour.
    auto* other = new QLineEdit(&window);
    other->move(0, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(other->hasFocus());
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(list->hasFocus()) << "the mouse may take the focus elsewhere";
}

TEST_F(MenuBoxTest, ListBoxRowImageOfThreeFramesShowsTheFocus)
{
    QWidget window;
    auto* list = new ListBox(&window);
    fill(list, 2);
    QImage rows(120, 45, QImage::Format_ARGB32_Premultiplied);
    // Frames from top to bottom: normal, highlighted with focus, highlighted without focus. At 15
    // pixels each, y / 15 picks the band.
    const QRgb bands[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 120; ++x)
            rows.setPixel(x, y, bands[y / 15]);
    list->setRowImage(rows);
    list->setSelected(1);
    auto* other = new QLineEdit(&window);
    other->move(0, 60);
    window.show();
    QApplication::setActiveWindow(&window);

    // The focus is first given to the other field, so the list is painted without it; the same row
    // is then painted again with the focus.
    other->setFocus();
    QImage shown = zqtest::painted(list);
    EXPECT_EQ(shown.pixel(118, 5), bands[0]);
    EXPECT_EQ(shown.pixel(118, 16 + 5), bands[2]) << "highlighted, no focus";
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    shown = zqtest::painted(list);
    EXPECT_EQ(shown.pixel(118, 16 + 5), bands[1]) << "highlighted with the focus";
}

TEST_F(MenuBoxTest, TheMenuStyleIsSharedAndDrawsItsRows)
{
    QStyle* style = NS_ZQUtilities::menuStyle();
    ASSERT_NE(qobject_cast<CMenuStyle*>(style), nullptr);
    // Repeated calls return the same object, so callers share one style and must not delete it.
    EXPECT_EQ(NS_ZQUtilities::menuStyle(), style);
    const QString base = static_cast<CMenuStyle*>(style)->baseStyle()->objectName().toLower();
    EXPECT_TRUE(base == "plastique" || base == "fusion") << base.toStdString();

    QMenu menu;
    menu.setStyle(style);
    // The tab separates the label from the shortcut text, so the style has both parts to draw in
    // this row.
    QAction* open = menu.addAction("&Open\tCtrl+O");
    QAction* linear = menu.addAction("Linear");
    linear->setCheckable(true);
    linear->setChecked(true);
    QAction* circular = menu.addAction("Circular");
    circular->setCheckable(true);
    menu.addSeparator();
    QAction* gone = menu.addAction("Gone");
    gone->setEnabled(false);
    menu.popup(QPoint(20, 20));
    // Makes Open the highlighted row without a mouse; it has to be set before the grab to be in
    // the picture.
    menu.setActiveAction(open);
    const QImage shown = menu.grab().toImage();
    menu.close();

    const QRect o = menu.actionGeometry(open);
    // The highlight is inset: the outermost pixel column still has the row colour, and two pixels
    // further in the highlight begins.
    EXPECT_EQ(QColor(shown.pixel(o.left(), o.center().y())), CMenuStyle::rowColor());
    EXPECT_EQ(QColor(shown.pixel(o.left() + 2, o.top() + 2)), CMenuStyle::highlightColor());
    // Linear is not active, so 4 pixels in, where Open would be highlighted, it keeps the plain
    // row colour.
    const QRect l = menu.actionGeometry(linear);
    EXPECT_EQ(QColor(shown.pixel(l.left() + 4, l.center().y())), CMenuStyle::rowColor());
    EXPECT_EQ(QColor(shown.pixel(l.left() + 9, l.center().y() - 4)), QColor(0x03, 0x94, 0xd0)) << "check mark frame";
    EXPECT_EQ(QColor(shown.pixel(l.left() + 13, l.center().y())), QColor(0x32, 0xF9, 0xFA)) << "checked";
    // The same two points as in the checked row: 9 from the left and 4 above the centre hits the
    // frame of the mark, 13 from the left its middle.
    const QRect c = menu.actionGeometry(circular);
    EXPECT_EQ(QColor(shown.pixel(c.left() + 9, c.center().y() - 4)), QColor(0x72, 0x73, 0x73)) << "empty mark frame";
    EXPECT_EQ(QColor(shown.pixel(c.left() + 13, c.center().y())), QColor(0x32, 0x32, 0x32)) << "unchecked";
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(Qt::white)) << "the white menu frame";
}

}  // namespace
