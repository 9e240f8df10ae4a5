// Labels: two-state images, parameter texts and in-place renaming.
#include "CustomLineEdit.h"
#include "FakeMemAPI.h"
#include "LabelController.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

namespace {

using zqtest::FakeMemAPI;

class LabelControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first QWidget is built, so this comes before
        // the page.
        zqtest::ensureApp();
        page = std::make_unique<QWidget>();
        // Two states stacked: red above (disabled), green below (enabled).
        twoState = QImage(22, 30, QImage::Format_ARGB32_Premultiplied);
        // The painter ends with this function, so the image is finished and free before a test
        // hands it to a label.
        QPainter p(&twoState);
        p.fillRect(0, 0, 22, 15, Qt::red);
        p.fillRect(0, 15, 22, 15, Qt::green);
    }

    FakeMemAPI mem;
    // Labels in the tests are local objects with this page as parent. They are destroyed at the
    // end of the test body, before the fixture, and so take themselves off the page in time.
    std::unique_ptr<QWidget> page;
    QImage twoState;
};

TEST_F(LabelControllerTest, TwoStateImageShowsItsLowerHalfWhileEnabled)
{
    // With the two-state flag the label is half as high as the image, 30 / 2 = 15, and shows rows
    // 15 to 29 while enabled and 0 to 14 while disabled.
    LabelController label(page.get(), {24, 18}, &twoState, true);
    EXPECT_EQ(label.geometry(), QRect(24, 18, 22, 15));
    EXPECT_EQ(zqtest::painted(&label).pixel(10, 7), QColor(Qt::green).rgb());
    label.setEnabled(false);
    EXPECT_EQ(zqtest::painted(&label).pixel(10, 7), QColor(Qt::red).rgb());

    // Without the flag the same image is one picture of 22 x 30, so row 25 is reachable and green.
    LabelController whole(page.get(), {0, 0}, &twoState, false);
    EXPECT_EQ(whole.size(), QSize(22, 30));
    EXPECT_EQ(zqtest::painted(&whole).pixel(10, 25), QColor(Qt::green).rgb());
}

TEST_F(LabelControllerTest, LabelsWithoutAnImage)
{
    // The cast selects the constructor that takes an image pointer. A null image, like a file that
    // cannot be loaded, leaves an empty label at its position.
    LabelController empty(page.get(), {3, 4}, static_cast<const QImage*>(nullptr), false);
    EXPECT_EQ(empty.geometry(), QRect(3, 4, 0, 0));
    LabelController missing(page.get(), {3, 4}, QString(":/images/no_such.png"), true);
    EXPECT_EQ(missing.geometry(), QRect(3, 4, 0, 0));

    LabelController filled(page.get(), QRect(1, 482, 48, 10));
    filled.backgroundColor = QColor(38, 38, 38);
    filled.disabledBackgroundColor = QColor(10, 10, 10);
    EXPECT_EQ(zqtest::painted(&filled).pixel(0, 0), QColor(38, 38, 38).rgb());
    filled.setEnabled(false);
    EXPECT_EQ(zqtest::painted(&filled).pixel(0, 0), QColor(10, 10, 10).rgb());
}

TEST_F(LabelControllerTest, BoundLabelShowsTheParametersText)
{
    LabelController label(page.get(), QRect(899, 91, 49, 13));
    // The value is in place before the label is bound; the text is read only after the posted
    // events have run, both now and after the device change.
    mem.preset(73, 0, 100);
    label.setIDs(73, 0, &mem);
    zqtest::processPosted();
    EXPECT_EQ(label.text(), "100");
    EXPECT_EQ(label.value(), 100);
    mem.deviceChange(73, 0, 64);
    zqtest::processPosted();
    EXPECT_EQ(label.text(), "64");
    EXPECT_TRUE(mem.writes().empty());
}

TEST_F(LabelControllerTest, OnlyAnEditableLabelOpensItsEditor)
{
    LabelController label(page.get(), QRect(51, 63, 166, 15));
    label.setText("Scene 1");
    zqtest::mouseDoubleClick(&label, {10, 5});
    EXPECT_EQ(label.editor(), nullptr);
    EXPECT_FALSE(label.openEditBox());

    label.editable = true;
    label.setEnabled(false);
    // The result tells that the label is editable, not that an editor opened: it is true here
    // although the label is disabled and editor() stays null.
    EXPECT_TRUE(label.openEditBox());
    EXPECT_EQ(label.editor(), nullptr) << "a disabled label opens nothing";
}

TEST_F(LabelControllerTest, EditingRenamesTheLabelAndKeepsTheEditor)
{
    LabelController label(page.get(), QRect(51, 63, 166, 15));
    label.editable = true;
    label.maxLength = 16;
    label.setText("Scene 1");
    zqtest::mouseDoubleClick(&label, {10, 5});
    NS_ZQUtilities::CustomLineEdit* edit = label.editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Scene 1");
    EXPECT_EQ(edit->selectedText(), "Scene 1");
    EXPECT_EQ(edit->maxLength(), 16);
    EXPECT_EQ(edit->geometry(), label.rect());

    edit->setText("Live Set");
    // Emitting the signal directly stands for the end of typing. The label takes over the text and
    // hides the editor.
    emit edit->editingFinished();
    EXPECT_EQ(label.text(), "Live Set");
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(mem.writes().empty()) << "the owner writes whatever the name stands for";

    // The editor is hidden, not deleted, so a second opening must refill it with the new name and
    // select it again.
    EXPECT_TRUE(label.openEditBox());
    EXPECT_EQ(label.editor(), edit) << "reused";
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->selectedText(), "Live Set");
}

}  // namespace
