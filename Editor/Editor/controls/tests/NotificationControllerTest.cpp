// Invisible controls that turn a parameter's changes into a page's slots.
#include "FakeMemAPI.h"
#include "NotificationController.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

namespace {

using zqtest::FakeMemAPI;

// The receiver stores each value it is told and counts the calls that carry none, so a test sees
// both how often a slot ran and with what. The controllers find the slots by their text, so a
// renamed slot or parameter type must be changed in the SLOT() strings too.
class Page : public QWidget {
    Q_OBJECT
public:
    std::vector<UINT32> values;
    int pings = 0;

public slots:
    void slotDigitalModeChanged(UINT32 value) { values.push_back(value); }
    void updateReverbSendButton() { ++pings; }
};

class NotificationControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No QWidget can be built before the application exists.
        zqtest::ensureApp();
        page = std::make_unique<Page>();
    }

    // Declared before the page so that it is destroyed after it: the controllers die with the page
    // and still unregister from mem then.
    FakeMemAPI mem;
    std::unique_ptr<Page> page;
};

TEST_F(NotificationControllerTest, ValueSlotHearsTheCurrentValueOnceThenEveryChange)
{
    mem.preset(77, 0, 2);
    auto* n = new NotificationController(&mem, page.get(), 77, 0, SLOT(slotDigitalModeChanged(UINT32)),
                                         Qt::AutoConnection);
    EXPECT_TRUE(n->isHidden());
    EXPECT_TRUE(page->values.empty());
    zqtest::processPosted();
    EXPECT_EQ(page->values, (std::vector<UINT32>{2}));
    mem.deviceChange(77, 0, 3);
    zqtest::processPosted();
    EXPECT_EQ(page->values, (std::vector<UINT32>{2, 3}));
    EXPECT_EQ(page->pings, 0);
}

TEST_F(NotificationControllerTest, PlainSlotIsCalledWithoutTheValue)
{
    new NotificationController(&mem, page.get(), 72, 0, SLOT(updateReverbSendButton()), Qt::AutoConnection);
    // No preset is needed: the current value is reported once even so, and that makes the first
    // ping.
    zqtest::processPosted();
    EXPECT_EQ(page->pings, 1);
    mem.deviceChange(72, 0, 2);
    zqtest::processPosted();
    EXPECT_EQ(page->pings, 2);
    EXPECT_TRUE(page->values.empty());
}

TEST_F(NotificationControllerTest, SlotTextIsCopied)
{
    std::string member = SLOT(slotDigitalModeChanged(UINT32));
    new NotificationController(&mem, page.get(), 77, 0, member.c_str(), Qt::AutoConnection);
    // The length is the same, so the characters are overwritten in place: a controller that kept
    // the pointer would now read only x's.
    member.assign(member.size(), 'x');  // the caller's buffer is gone
    mem.deviceChange(77, 0, 1);
    zqtest::processPosted();
    // One entry is for the current value and one for the change.
    EXPECT_EQ(page->values.size(), 2u);
}

TEST_F(NotificationControllerTest, BlockingQueuedConnectionBecomesAnAutomaticOne)
{
    // A blocking queued connection on one thread would deadlock or be refused.
    new NotificationController(&mem, page.get(), 77, 0, SLOT(slotDigitalModeChanged(UINT32)),
                               Qt::BlockingQueuedConnection);
    zqtest::processPosted();
    EXPECT_EQ(page->values, (std::vector<UINT32>{0}));
}

TEST_F(NotificationControllerTest, NullMemoryLeavesItHiddenUnconnectedAndUnbound)
{
    auto* n = new NotificationController(nullptr, page.get(), 77, 0, SLOT(slotDigitalModeChanged(UINT32)),
                                         Qt::AutoConnection);
    EXPECT_TRUE(n->isHidden());
    EXPECT_EQ(n->memApi(), nullptr);
    // The event is posted by hand, so only the missing connection can keep it from the slot.
    QCoreApplication::postEvent(n, new ParamChangeEvent(1, "1"));
    zqtest::processPosted();
    EXPECT_TRUE(page->values.empty());
    EXPECT_TRUE(mem.calls().empty());
}

TEST_F(NotificationControllerTest, DyingWithThePageUnbinds)
{
    new NotificationController(&mem, page.get(), 77, 0, SLOT(slotDigitalModeChanged(UINT32)), Qt::AutoConnection);
    page.reset();
    EXPECT_EQ(mem.observerCount(), 0);
    // The reference taken by the controller has been given back.
    EXPECT_EQ(mem.refCount(), 1);
}

}  // namespace

#include "NotificationControllerTest.moc"
