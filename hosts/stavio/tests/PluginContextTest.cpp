// The host as the effect plug-ins the extensions host see it: the plug-in
// standard's host application, with the host's name and the messages and
// attribute lists a processor and its controller talk with; and the idle
// pump, which fires their timers.
#include "TestHost.h"

#include "HostMessage.h"

#include "CFRunLoop.h"

#include "sdk/component/interfaces/ihostapplication.h"
#include "sdk/component/interfaces/imessage.h"

#include <cstring>

namespace stavio_test {

using namespace Ostrel;

namespace {

// Narrows each UTF-16 unit with a plain cast, so the result is right only for ASCII names; a null
// pointer gives an empty string.
std::string ascii(const char16* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(char(*text));
    return s;
}

// The array parameter is really a pointer, so the size must come from the type: sizeof(out) would
// copy only a pointer's worth of the id.
void tuidOf(const FUID& id, TUID out)
{
    std::memcpy(out, id.data, sizeof(TUID));
}

} // namespace

TEST_F(HostTest, TheContextIsTheHostApplicationOfItsPlugIns)
{
    struct Case {
        std::string name;
        std::string expected;  // what a plug-in reads
    } cases[] = {
        {"Stavio", "Stavio"},
        {"Calvero", "Calvero"},
        {std::string(200, 'n'), std::string(127, 'n')},  // cut to the buffer, terminated
    };
    // The name is set before start, and the host is stopped at the end of each pass, so each case
    // is read from a freshly started host.
    for (const Case& c : cases) {
        options.name = c.name;
        start(false);
        // From every face of the context, one object.
        FUnknownPtr<Qpx::IHostApplication> app(host->context());
        ASSERT_TRUE(app) << c.name;
        FUnknownPtr<IHostApplicationW> named(host->context());
        ASSERT_TRUE(named);
        FUnknownPtr<Qpx::IHostApplication> again(named.get());
        // Asking a second interface for the first must lead back to the same pointer, which is how
        // a plug-in can tell that two interfaces belong to one object.
        EXPECT_EQ(again.get(), app.get());
        FUnknownPtr<IHostClasses> classes(app.get());
        EXPECT_EQ(static_cast<FUnknown*>(classes.get()), host->context());

        Qpx::String128 text;
        // Filling the buffer with 0xFF leaves no zero unit in it, so the terminator that ascii()
        // stops at has to be written by getName. For the 200-character name that means 127
        // characters plus the terminator in 128 units.
        std::memset(text, 0xFF, sizeof text);
        ASSERT_EQ(app->getName(text), resultOk);
        EXPECT_EQ(ascii(text), c.expected);
        // The wide name is not limited by String128, so it is cut to 127 here before comparing;
        // shorter names pass through substr unchanged.
        EXPECT_EQ(ascii(text), ascii(named->getApplicationName()).substr(0, 127));
        EXPECT_EQ(app->getName(nullptr), invalidArgument);
        stop();
    }
}

TEST_F(HostTest, TheContextMakesMessagesAndAttributeLists)
{
    start(false);
    FUnknownPtr<Qpx::IHostApplication> app(host->context());
    ASSERT_TRUE(app);
    // Later checks compare against this starting count, so messages already alive in the process
    // do not disturb them.
    const int32 messagesBefore = qpx3host::HostMessage::liveCount();
    TUID messageId, listId, otherId;
    tuidOf(Qpx::IMessage::iid, messageId);
    tuidOf(Qpx::IAttributeList::iid, listId);
    tuidOf(IHostClasses::iid, otherId);

    // A message as a processor sends its pointer to the controller.
    void* obj = nullptr;
    ASSERT_EQ(app->createInstance(messageId, messageId, &obj), resultOk);
    auto* message = static_cast<Qpx::IMessage*>(obj);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(qpx3host::HostMessage::liveCount(), messagesBefore + 1);
    EXPECT_EQ(message->getMessageID(), nullptr);
    message->setMessageID("ConnectEffectPointer");
    EXPECT_STREQ(message->getMessageID(), "ConnectEffectPointer");
    Qpx::IAttributeList* attributes = message->getAttributes();
    ASSERT_NE(attributes, nullptr);
    // All eight bytes differ, so a value that was shortened or had its bytes reordered could not
    // compare equal.
    const uint64 pointer = 0x0123456789ABCDEFull;
    ASSERT_EQ(attributes->setBinary("Ptr4", &pointer, sizeof pointer), resultOk);
    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_EQ(attributes->getBinary("Ptr4", data, size), resultOk);
    ASSERT_EQ(size, sizeof pointer);
    uint64 back = 0;
    // getBinary hands back an untyped address, so the bytes are copied out rather than read
    // through a cast pointer, which would depend on alignment. This happens before the message
    // that owns the list is released.
    std::memcpy(&back, data, sizeof back);
    EXPECT_EQ(back, pointer);
    // The attribute list is not released separately: it belongs to the message, and this one
    // release must bring the count back to its start.
    message->release();
    EXPECT_EQ(qpx3host::HostMessage::liveCount(), messagesBefore) << "the caller's reference was the only one";

    // A list of its own.
    obj = nullptr;
    ASSERT_EQ(app->createInstance(listId, listId, &obj), resultOk);
    auto* list = static_cast<Qpx::IAttributeList*>(obj);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->setInt("MONO", 1), resultOk);
    int64 v = 0;
    EXPECT_EQ(list->getInt("MONO", v), resultOk);
    EXPECT_EQ(v, 1);
    list->release();

    // Anything else: nothing made.
    obj = &obj;
    // obj starts out non-null, so finding null afterwards proves that the refused call cleared it.
    EXPECT_EQ(app->createInstance(otherId, otherId, &obj), resultFalse);
    EXPECT_EQ(obj, nullptr);
    obj = &obj;
    // Here the class can be made but lacks the requested interface, so the call must fail without
    // leaving a message behind; the final live count checks that.
    EXPECT_EQ(app->createInstance(messageId, otherId, &obj), resultFalse) << "a message is no host-classes object";
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(app->createInstance(nullptr, messageId, &obj), invalidArgument);
    EXPECT_EQ(app->createInstance(messageId, messageId, nullptr), invalidArgument);
    EXPECT_EQ(qpx3host::HostMessage::liveCount(), messagesBefore);
}

TEST_F(HostTest, TheIdlePumpFiresTheDueTimersOfItsThread)
{
    start(false);
    struct Count {
        // The info pointer leads to a counter on the test's stack, so no timer may fire after the
        // test returns.
        static void fired(CFRunLoopTimerRef, void* info) { ++*static_cast<int*>(info); }
    };
    int due = 0, later = 0;
    CFRunLoopTimerContext dueContext{0, &due, nullptr, nullptr, nullptr};
    CFRunLoopTimerContext laterContext{0, &later, nullptr, nullptr, nullptr};
    const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    // An interval of 0 makes a one-shot timer, and its fire date of now has already come when the
    // pump runs. The other timer is an hour away, so a pump that waited for it would stall the
    // test.
    CFRunLoopTimerRef dueTimer = CFRunLoopTimerCreate(nullptr, now, 0, 0, 0, Count::fired, &dueContext);
    CFRunLoopTimerRef laterTimer = CFRunLoopTimerCreate(nullptr, now + 3600, 0, 0, 0, Count::fired, &laterContext);
    // Run loops belong to threads: the timers go on the loop of the thread that calls pumpIdle
    // below.
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), dueTimer, kCFRunLoopDefaultMode);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), laterTimer, kCFRunLoopDefaultMode);
    host->pumpIdle();
    EXPECT_EQ(due, 1);
    EXPECT_EQ(later, 0) << "the pump waits for no timer";
    host->pumpIdle();
    EXPECT_EQ(due, 1) << "a one-shot timer fires once";
    // This timer never fired and is still on the run loop, which holds its own reference.
    // Releasing ours alone would leave it there with a pointer to a dead local; the one-shot timer
    // became invalid when it fired.
    CFRunLoopTimerInvalidate(laterTimer);
    ZQRunLoopTimerRelease(dueTimer);
    ZQRunLoopTimerRelease(laterTimer);
}

} // namespace stavio_test
