// Combo boxes, the custom combo box with its list frame, and the popup menu
// selector: what choosing writes, what a reported change shows, the
// popup's rows, size and place, keyboard and mouse in the popup, and the
// in-place rename.
#include "ComboBoxController.h"
#include "ComboBoxListFrame.h"
#include "CScrollBar.h"
#include "CustomComboBoxController.h"
#include "CustomLineEdit.h"
#include "MenuBox.h"
#include "PopupMenuBoxController2.h"
#include "WidgetTestBase.h"
#include "ItemIds.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Frames lie one under another, so frame k of the 20-pixel button starts at row 20k. The button
// test relies on 0 for closed, 2 for open and 3 for disabled.
const QString kPulldown = ":/images/zq_btn_pulldown.png";  // 20 x 80, four frames
const QString kRows = ":/images/zvm_bak_textbox_pulldown.png";  // 175 x 30, two frames
const QString kArrow = ":/images/zq_btn_ch_select_l.png";  // 16 x 32, two frames

// The tests share a shape: build a box, bind it to a parameter of the fake memory if writes
// matter, open the popup, act on it, and settle() before checking what is gone or written.
class SelectorTest : public zqtest::WidgetTest {
protected:
    // A scene-list-like box at (10, 10), 149 x 20, its button at (129, 0).
    ComboBoxController* makeCombo(const QStringList& entries)
    {
        auto* box = new ComboBoxController(page.get(), QRect(10, 10, 149, 20), {129, 0}, kPulldown, 15, 1, true);
        for (const QString& e : entries)
            box->addItem(e, false, e.size());
        box->show();
        return box;
    }

    // Moves onto the row before clicking, with no button held, as a real mouse would. The list
    // must survive until the release, so callers check that it has closed only after settle().
    static void chooseRow(MenuBox* list, int row)
    {
        const QPoint at = list->item(row)->rect.center();
        zqtest::mouseMove(list, at, Qt::NoButton);
        zqtest::mousePress(list, at);
        zqtest::mouseRelease(list, at);
    }

    std::vector<zqtest::MemCall> writes() const { return mem.writes(); }

    // How far the platform shifts a popup window from where it was moved
    // (the offscreen platform adds its frame margins).
    static QPoint platformShift()
    {
        // Measured with a throwaway popup of the same window type, since move() places the frame
        // while geometry() leaves the frame out. Position checks add the result to the place they
        // expect.
        QWidget probe(nullptr, Qt::Popup);
        probe.resize(10, 10);
        probe.move(100, 100);
        probe.show();
        const QPoint shift = probe.geometry().topLeft() - QPoint(100, 100);
        probe.close();
        return shift;
    }
};

TEST_F(SelectorTest, ChoosingWritesTheIndexOnceAndReChoosingWritesNothing)
{
    ComboBoxController* box = makeCombo({"Mix 1", "Mix 2", "Mix 3", "Mix 4"});
    bind(box, PatchFxSend, 0, 0);
    ASSERT_EQ(box->currentIndex(), 0);
    QSignalSpy chosen(box, &SelectorController::selected);

    zqtest::click(box, {5, 5});
    // A QPointer turns null when the popup is deleted, which is how the test sees that choosing
    // destroyed it and did not just hide it.
    QPointer<MenuBox> list = box->popup();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentItem(), 0) << "the popup opens on the selected entry";
    chooseRow(list, 2);
    settle();
    EXPECT_FALSE(list) << "choosing closes the popup";
    EXPECT_EQ(box->popup(), nullptr);
    EXPECT_FALSE(box->popupIsOpen());
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].prmId, PatchFxSend);
    EXPECT_EQ(writes()[0].value, 2u);
    EXPECT_TRUE(writes()[0].send);
    EXPECT_EQ(box->currentIndex(), 2);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 2);
    zqtest::processPosted();  // the memory's report of the write

    mem.clearCalls();
    zqtest::click(box, {5, 5});
    ASSERT_TRUE(box->popup());
    // The popup reopens on entry 2, so Return alone chooses the entry already selected.
    QTest::keyClick(box->popup(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(writes().empty()) << "the selected entry again writes nothing";
    ASSERT_EQ(chosen.size(), 2) << "but still reports the choice";
    EXPECT_EQ(chosen[1][0].toInt(), 2);
}

TEST_F(SelectorTest, AReportedChangeSelectsWithoutWriting)
{
    ComboBoxController* box = makeCombo({"A", "B", "C"});
    bind(box, PatchFxSend, 0, 0);
    QSignalSpy chosen(box, &SelectorController::selected);

    mem.deviceChange(PatchFxSend, 0, 2);
    zqtest::processPosted();
    EXPECT_EQ(box->currentIndex(), 2);
    mem.deviceChange(PatchFxSend, 0, 3);  // no such entry
    zqtest::processPosted();
    EXPECT_EQ(box->currentIndex(), 2) << "an index beyond the list leaves the selection";
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(chosen.isEmpty());
    // Cast to int this value is -1, the index that means no selection, so a careless conversion
    // would clear the box.
    QCoreApplication::postEvent(box, new ParamChangeEvent(0xFFFFFFFFu, ""));
    zqtest::processPosted();
    EXPECT_EQ(box->currentIndex(), 2) << "a huge value is no index";
}

TEST_F(SelectorTest, AnEmptyBoxShowsDashesAndOpensNothing)
{
    ComboBoxController* box = makeCombo({});
    // The box is painted before each look at shownText(), so that the text belongs to the current
    // state.
    zqtest::painted(box);
    EXPECT_EQ(box->shownText(), "---");
    zqtest::click(box, {5, 5});
    EXPECT_EQ(box->popup(), nullptr);

    box->addItem("Scene");
    box->setValue(0, false);
    zqtest::painted(box);
    EXPECT_EQ(box->shownText(), "Scene");
    box->clearItem();
    zqtest::painted(box);
    EXPECT_EQ(box->shownText(), "---");
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->itemText(0), QString());
    EXPECT_FALSE(box->itemVal(0).isValid());
}

TEST_F(SelectorTest, ButtonFrameFollowsTheState)
{
    ComboBoxController* box = makeCombo({"A", "B"});
    const QRect b = box->buttonRect();
    ASSERT_EQ(b, QRect(129, 0, 20, 20));
    const QImage strip(kPulldown);
    // Converted to the format of the painted picture, as QImage treats images of different formats
    // as unequal.
    auto frame = [&strip, &b](int k) {
        return strip.copy(0, k * b.height(), b.width(), b.height())
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    auto shown = [box, &b] { return zqtest::painted(box).copy(b); };
    EXPECT_EQ(shown(), frame(0));
    zqtest::mousePress(box, {5, 5});
    EXPECT_EQ(shown(), frame(2)) << "open";
    box->popup()->close();
    settle();
    EXPECT_EQ(shown(), frame(0)) << "the popup's end closes the button";
    box->setEnabled(false);
    EXPECT_EQ(shown(), frame(3));
}

TEST_F(SelectorTest, TheBackgroundLiesUnderTheButton)
{
    ComboBoxController* box = makeCombo({"A"});
    box->bgColor = QColor(10, 20, 30);
    box->update();
    const QRect b = box->buttonRect();
    QImage expected(b.size(), QImage::Format_ARGB32_Premultiplied);
    // Background first, then frame 0 over it: where the frame is transparent the colour must show
    // through.
    expected.fill(box->bgColor);
    QPainter p(&expected);
    p.drawImage(QPoint(0, 0), QImage(kPulldown), QRect(0, 0, b.width(), b.height()));
    p.end();
    EXPECT_EQ(zqtest::painted(box).copy(b), expected);
}

TEST_F(SelectorTest, EditableBoxRenamesTheCurrentEntryInPlace)
{
    ComboBoxController* box = makeCombo({"Scene 1", "Scene 2", "Scene 3"});
    // The parameter value 1 selects Scene 2, so the rename has neighbours on both sides that must
    // stay as they are.
    bind(box, PatchFxSend, 0, 1);
    box->editable = true;
    box->maxLength = 16;
    zqtest::painted(box);
    QSignalSpy renamed(box, &SelectorController::editTextChanged);

    // x 5 is in the text, left of the button at x 129: on an editable box this starts the editor
    // in place of the popup.
    zqtest::mousePress(box, {5, 5});
    zqtest::mouseRelease(box, {5, 5});
    EXPECT_EQ(box->popup(), nullptr) << "the text of an editable box does not open the popup";
    NS_ZQUtilities::CustomLineEdit* editor = box->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), box->textRect);
    EXPECT_EQ(editor->selectedText(), "Scene 2");
    editor->setText("Vocals");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(box->editor(), nullptr);
    EXPECT_EQ(box->itemText(0), "Scene 1");
    EXPECT_EQ(box->itemText(1), "Vocals");
    EXPECT_EQ(box->itemText(2), "Scene 3");
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed[0][0].toString(), "Vocals");
    EXPECT_TRUE(writes().empty()) << "renaming writes nothing";

    zqtest::mousePress(box, box->buttonRect().center());
    EXPECT_NE(box->popup(), nullptr) << "the button opens it";
    EXPECT_EQ(box->editor(), nullptr);
    box->popup()->close();
    settle();
}

TEST_F(SelectorTest, ANonEditableBoxOpensFromAnywhere)
{
    ComboBoxController* box = makeCombo({"A", "B"});
    zqtest::mousePress(box, {5, 5});
    EXPECT_NE(box->popup(), nullptr);
    EXPECT_EQ(box->editor(), nullptr);
    box->popup()->close();
    settle();
}

TEST_F(SelectorTest, RowsGrowToTheWidestEntry)
{
    const QString wide = "An entry far wider than the rows of this box";
    ComboBoxController* box = makeCombo({"A", wide});
    // How far the text overshoots the room a row gives it. Rows, text areas and the popup all grow
    // by this same amount, and the ASSERT makes sure the font is wide enough for the case to
    // arise.
    const int widen = box->fontMetrics().horizontalAdvance(wide) - box->item(0)->textRect.width();
    ASSERT_GT(widen, 0);
    box->openPopup();
    MenuBox* list = box->popup();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->item(1)->rect.right(), box->item(1)->rect.right() + widen);
    EXPECT_EQ(list->item(1)->textRect.right(), box->item(1)->textRect.right() + widen);
    EXPECT_EQ(list->width(), box->width() + widen);
    EXPECT_EQ(list->height(), 2 * 15 + 1 + 2 * 1) << "rows, the gap between them, and the margins";
    // The popup starts on the box's last row of pixels, not below it, so the two overlap by one
    // row.
    EXPECT_EQ(list->pos(), box->mapToGlobal(QPoint(0, box->height() - 1)) + platformShift());
    list->close();
    settle();

    box->autoWidth = false;
    box->clearItem();
    box->addItem("A");
    box->addItem(wide);
    box->openPopup();
    EXPECT_EQ(box->popup()->width(), box->width());
    box->popup()->close();
    settle();
}

TEST_F(SelectorTest, ThePopupIsKeptOnTheScreen)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The box is 149 wide but starts 80 pixels short of the right edge, and below it there are
    // about a dozen rows for a popup of 65, so the popup must move both left and up.
    page->move(avail.right() - 90, avail.bottom() - 40);
    ComboBoxController* box = makeCombo({"Mix 1", "Mix 2", "Mix 3", "Mix 4"});
    box->openPopup();
    MenuBox* list = box->popup();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->frameGeometry().bottomRight(), avail.bottomRight() + platformShift());
    list->close();
    settle();
}

TEST_F(SelectorTest, KeyboardInThePopup)
{
    ComboBoxController* box = makeCombo({"A", "B", "C", "D"});
    bind(box, PatchFxSend, 0, 0);

    box->openPopup();
    QTest::keyClick(box->popup(), Qt::Key_Down);
    QTest::keyClick(box->popup(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(box->popup(), nullptr) << "Escape closes";
    EXPECT_TRUE(writes().empty());

    box->openPopup();
    // The walk starts on entry 0: Down, Down and Up end on 1, PageDown stops at 3, Up gives 2, and
    // Enter chooses it. Moving the highlight writes nothing; only the final choice does.
    QTest::keyClick(box->popup(), Qt::Key_Down);
    QTest::keyClick(box->popup(), Qt::Key_Down);
    QTest::keyClick(box->popup(), Qt::Key_Up);
    QTest::keyClick(box->popup(), Qt::Key_PageDown);
    EXPECT_EQ(box->popup()->currentItem(), 3) << "PageDown stops on the last row";
    QTest::keyClick(box->popup(), Qt::Key_Up);
    QTest::keyClick(box->popup(), Qt::Key_Enter);
    settle();
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].value, 2u);
}

TEST_F(SelectorTest, APressOutsideThePopupClosesItWithoutChoosing)
{
    ComboBoxController* box = makeCombo({"A", "B"});
    bind(box, PatchFxSend, 0, 0);
    QSignalSpy chosen(box, &SelectorController::selected);
    box->openPopup();
    QPointer<MenuBox> list = box->popup();
    // Sent to the popup with coordinates outside it, which is how an open popup receives a press
    // elsewhere in the application.
    zqtest::mousePress(list, {-30, -30});
    settle();
    EXPECT_FALSE(list);
    EXPECT_FALSE(box->popupIsOpen());
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(writes().empty());
}

TEST_F(SelectorTest, ImageRowsOfAFixedPopup)
{
    // The rows come from an image here: its two frames of 175 x 15 fix the row size, and the
    // popup's size is given instead of computed. The two rectangles are for the first row, and
    // later rows shift down by 16 each.
    auto* box = new ComboBoxController(page.get(), QRect(85, 3, 149, 20), {129, 0}, kPulldown, QSize(187, 355),
                                       {6, 10}, kRows, QRect(QPoint(6, 10), QPoint(26, 24)),
                                       QRect(QPoint(29, 10), QPoint(194, 24)), 1, true);
    box->numberOffset = 1;
    for (const char* name : {"Initial Data", "Scene 1", "Scene 2"})
        box->addItem(name);
    const ComboBoxController::ItemData* third = box->item(2);
    EXPECT_EQ(third->rect, QRect(6, 10 + 32, 175, 15));
    EXPECT_EQ(third->numberRect, QRect(QPoint(6, 42), QPoint(26, 56)));
    // The given text rectangle is drawn in by 3 pixels at the sides and 1 at top and bottom: (29,
    // 10)..(194, 24) moved down 32 becomes (32, 43)..(191, 55).
    EXPECT_EQ(third->textRect, QRect(QPoint(32, 43), QPoint(191, 55)));

    box->setValue(1, false);
    box->openPopup();
    MenuBox* list = box->popup();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), QSize(187, 355));
    // The highlighted row shows the lower frame of the row image.
    const QImage shown = zqtest::painted(list);
    const QImage rows = QImage(kRows).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Row 1 starts at x 6 and y 26, so the popup's pixel (178, 33) is pixel (172, 7) of the row,
    // which is (172, 22) of the image for a lit row. Row 0 is unlit and shows the upper frame.
    EXPECT_EQ(shown.pixel(178, 10 + 16 + 7), rows.pixel(172, 15 + 7));
    EXPECT_EQ(shown.pixel(178, 10 + 7), rows.pixel(172, 7));
    // Without a difference between the frames at this pixel the two checks above would prove
    // nothing.
    EXPECT_NE(rows.pixel(172, 15 + 7), rows.pixel(172, 7));
    list->close();
    settle();
}

TEST_F(SelectorTest, DestroyingABoxWithItsPopupOpen)
{
    ComboBoxController* box = makeCombo({"A", "B"});
    box->openPopup();
    QPointer<MenuBox> list = box->popup();
    ASSERT_TRUE(list);
    delete box;
    // The popup must go with its box at once: no settle() comes between, so a deletion left to the
    // event loop would fail here.
    EXPECT_FALSE(list);
    settle();
}

// The effect window's preset box: 15-pixel rows, 1 apart, in a 185 x 326
// frame whose list is 156 x 319 beside a scroll bar at x 167..179.
class CustomComboTest : public SelectorTest {
protected:
    CustomComboBoxController* makeCustom(int entries)
    {
        auto* box = new CustomComboBoxController(page.get(), QRect(28, 5, 185, 20), {165, 0}, kPulldown, 15, 1, true);
        box->setItemMargins(5, 5);
        box->setScrollBar(QSize(185, 326), kList, kBar, kArrow, kArrow, kArrow, kArrow, kArrow, kArrow, true);
        for (int i = 0; i < entries; ++i)
            box->addItem(QString("Preset %1").arg(i + 1));
        box->show();
        return box;
    }

    static ComboBoxListFrame* frameOf(SelectorController* box)
    {
        // popup() gives the list inside; the frame is the list's window. Null means either no
        // popup or a popup whose window is no such frame.
        return box->popup() ? qobject_cast<ComboBoxListFrame*>(box->popup()->window()) : nullptr;
    }

    // Both rectangles are given by their corner pixels, which are included: the list is 160 - 5 +
    // 1 = 156 wide and 320 - 2 + 1 = 319 high.
    const QRect kList{QPoint(5, 2), QPoint(160, 320)};
    const QRect kBar{QPoint(167, 3), QPoint(179, 319)};
};

TEST_F(CustomComboTest, ALongListScrollsOneRowAtATime)
{
    CustomComboBoxController* box = makeCustom(30);
    box->openPopup();
    ComboBoxListFrame* frame = frameOf(box);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), QSize(185, 326));
    EXPECT_EQ(frame->pos(), box->mapToGlobal(QPoint(0, box->height())) + platformShift());
    CScrollBar* bar = frame->scrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    // Twenty rows of 15 with 19 gaps of 1 fill the list's 319 pixels exactly, which leaves 30 - 20
    // = 10 steps.
    EXPECT_EQ(bar->maximum(), 10) << "30 rows, 20 visible";
    MenuBox* list = box->popup();
    EXPECT_EQ(frame->focusWidget(), list) << "the keys of the open popup go to its list";

    // Nothing is selected at first, so the first Down reaches row 0 and the twentieth row 19.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentItem(), 19);
    EXPECT_EQ(bar->value(), 0) << "the last visible row needs no scrolling";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 1) << "one row below scrolls by exactly one row";
    EXPECT_EQ(frame->firstRow(), 1);
    // The bar counts rows and the area inside counts pixels: one row is 15 plus the gap of 1.
    EXPECT_EQ(frame->scrollArea()->verticalScrollBar()->value(), 16);
    // Two PageUps go from row 20 to 10, which is still within the visible rows 1 to 20, so nothing
    // scrolls. Only reaching row 0, above the top, moves the bar.
    QTest::keyClick(list, Qt::Key_PageUp);
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(list->currentItem(), 10);
    EXPECT_EQ(bar->value(), 1);
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 1);
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(list->currentItem(), 0);
    EXPECT_EQ(bar->value(), 0) << "a row above the top scrolls up to it";

    zqtest::wheel(list, -120);
    EXPECT_EQ(bar->value(), 1) << "a wheel step is one row";
    frame->close();
    settle();
    EXPECT_EQ(box->popup(), nullptr);
}

TEST_F(CustomComboTest, AListThatFitsHidesTheScrollBarAndItsHeight)
{
    CustomComboBoxController* box = makeCustom(5);
    box->openPopup();
    ComboBoxListFrame* frame = frameOf(box);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->scrollBar(), nullptr);
    EXPECT_TRUE(frame->scrollBar()->isHidden());
    EXPECT_EQ(frame->scrollBar()->maximum(), 0);
    // The rows take the box's width less the margins, and the frame keeps
    // only the height the rows need.
    EXPECT_EQ(box->popup()->width(), 185 - 2 * 5);
    // The frame gives up the list's 319 pixels and takes 5 * 16 = 80 in their place: 326 + 80 -
    // 319 = 87.
    EXPECT_EQ(frame->height(), 326 + 5 * 16 - 319);
    EXPECT_EQ(frame->width(), 185);
    frame->close();
    settle();
}

TEST_F(CustomComboTest, ChoosingClosesTheFrameAndWrites)
{
    CustomComboBoxController* box = makeCustom(4);
    bind(box, PatchFxSend, 0, 0);
    box->openPopup();
    QPointer<ComboBoxListFrame> frame = frameOf(box);
    chooseRow(box->popup(), 3);
    settle();
    EXPECT_FALSE(frame);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].value, 3u);

    box->openPopup();
    frame = frameOf(box);
    // The press goes to the frame and not to its list, since the frame is the popup window here.
    zqtest::mousePress(frame, {-5, -5});
    settle();
    EXPECT_FALSE(frame) << "a press outside closes the frame";
}

TEST_F(CustomComboTest, WithoutAScrollBarThePopupFitsTheRows)
{
    auto* box = new CustomComboBoxController(page.get(), QRect(28, 5, 120, 20), {100, 0}, kPulldown, 15, 1, true);
    for (const char* e : {"A", "B", "C"})
        box->addItem(e);
    box->openPopup();
    ComboBoxListFrame* frame = frameOf(box);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->scrollBar(), nullptr);
    // Each row counts 16, its gap included, and 2 more are added: 3 * 16 + 2 = 50. The width stays
    // the box's.
    EXPECT_EQ(frame->size(), QSize(120, 3 * 16 + 2));
    frame->close();
    settle();
}

TEST_F(SelectorTest, PopupMenuSelectorShowsNothingUntilChosenAndAlignsRowsLeft)
{
    auto* menu = new PopupMenuBoxController2(page.get(), QRect(12, 159, 43, 11), 15, 1, false);
    menu->bgColor = Qt::black;
    menu->textColor = Qt::white;
    menu->alignment = Qt::AlignCenter;
    for (const char* e : {"HALL", "ROOM", "PLATE"})
        menu->addItem(e);
    const QImage blank = zqtest::painted(menu);
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixel(x, y), qRgb(0, 0, 0)) << "no text while nothing is selected";

    bind(menu, FxRevType, 0, 0);
    EXPECT_EQ(menu->currentIndex(), 0);
    EXPECT_NE(zqtest::painted(menu), blank);

    zqtest::mousePress(menu, {30, 5});
    MenuBox* list = menu->popup();
    ASSERT_NE(list, nullptr);
    // The centred alignment set on the menu applies to its own text; the rows do not inherit it.
    EXPECT_EQ(list->alignment, Qt::AlignLeft | Qt::AlignVCenter);
    chooseRow(list, 2);
    settle();
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].prmId, FxRevType);
    EXPECT_EQ(writes()[0].value, 2u);
}

TEST_F(SelectorTest, PopupMenuSelectorWithASingleEntry)
{
    auto* menu = new PopupMenuBoxController2(page.get(), QRect(3, 107, 43, 11), 15, 1, false);
    menu->addItem("INS.FX");
    zqtest::mousePress(menu, {5, 5});
    ASSERT_NE(menu->popup(), nullptr) << "opens by default";
    menu->popup()->close();
    settle();
    zqtest::mouseRelease(menu, {5, 5});

    // This matters only while the menu has one entry: the press below opens nothing, but adding a
    // second entry is enough to bring the popup back without calling this again.
    menu->singleItemMenuIsOpened(false);
    zqtest::mousePress(menu, {5, 5});
    EXPECT_EQ(menu->popup(), nullptr);
    menu->addItem("MON.FX");
    menu->slotOpenPopup();
    EXPECT_NE(menu->popup(), nullptr) << "two entries open again";
    menu->popup()->close();
    settle();
}

}  // namespace
