// The application's message boxes: title, flags, default button, answers.
#include "MyMessageBox.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

using B = QMessageBox::StandardButton;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { zqtest::ensureApp(); }
};

TEST_F(MessageBoxTest, DefaultButtonRule)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButtons buttons;
        B defaultButton;
        B expected;
    };
    const Case cases[] = {
        {"Ok has the accept role", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Ok},
        {"Yes and No have none", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::NoButton},
        {"the given default", QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No},
        {"the last accept-role button wins", QMessageBox::Ok | QMessageBox::Save | QMessageBox::Cancel,
         QMessageBox::NoButton, QMessageBox::Save},
        {"a default not among the buttons", QMessageBox::Ok, QMessageBox::Yes, QMessageBox::NoButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyMessageBox box(nullptr, QMessageBox::Warning, "text", c.buttons, c.defaultButton);
        const B got = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(MessageBoxTest, BoxIsAFixedSizeDialogWithTheApplicationsTitle)
{
    MyMessageBox box(nullptr, QMessageBox::Critical, "Something failed.", QMessageBox::Ok, QMessageBox::NoButton);
    EXPECT_EQ(box.windowTitle(), "mixDeck ZQ640");
    EXPECT_EQ(box.text(), "Something failed.");
    EXPECT_EQ(box.windowFlags() & (Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

TEST_F(MessageBoxTest, HelpersShowTheirIconAndAnswerTheButtonPressed)
{
    struct Case {
        B (*show)(QWidget*, const QString&, QMessageBox::StandardButtons, B);
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {&MyMessageBox::critical, QMessageBox::Critical},
        {&MyMessageBox::warning, QMessageBox::Warning},
        {&MyMessageBox::information, QMessageBox::Information},
        {&MyMessageBox::question, QMessageBox::Question},
    };
    for (const Case& c : cases) {
        zqtest::MessageBoxWatcher watcher(QMessageBox::No);
        EXPECT_EQ(c.show(nullptr, "Sure?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes), QMessageBox::No);
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].icon, c.icon);
        EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
        EXPECT_EQ(watcher.seen()[0].defaultButton, QMessageBox::Yes);
    }
}

TEST_F(MessageBoxTest, ABoxEndedWithoutAButtonAnswersCancel)
{
    zqtest::MessageBoxWatcher watcher(QMessageBox::NoButton);
    EXPECT_EQ(MyMessageBox::warning(nullptr, "Gone.", QMessageBox::Ok, QMessageBox::NoButton), QMessageBox::Cancel);
    EXPECT_EQ(watcher.seen().size(), 1u);
}

}  // namespace
