// The objects the host makes for plug-ins: messages and attribute lists,
// parameter changes, streams.
#include "EventList.h"
#include "HostApplication.h"
#include "HostAttributeList.h"
#include "HostMessage.h"
#include "MemoryStream.h"
#include "ParameterChanges.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace qpx3host;
using namespace Ostrel;
using namespace Ostrel::Qpx;

namespace {
// Checks the host-side objects directly, with no plug-in loaded. The tests make each object with
// new or through HostApplication::createInstance and give it back with release(), never delete,
// because the objects count their references. Besides the values stored, they pin down the result
// codes: invalidArgument for a call that makes no sense, resultFalse for something absent or
// refused.
const char16* w(const char16_t* text)
{
    return reinterpret_cast<const char16*>(text);
}
} // namespace

TEST(HostApplicationTest, MakesMessagesAndAttributeListsOnly)
{
    auto* host = new HostApplication;
    String128 name;
    ASSERT_EQ(resultOk, host->getName(name));
    EXPECT_EQ('q', name[0]);
    EXPECT_EQ(0, name[8]);

    TUID messageId, listId, otherId;
    IMessage::iid.toTUID(messageId);
    IAttributeList::iid.toTUID(listId);
    IBStream::iid.toTUID(otherId);
    void* obj = reinterpret_cast<void*>(1);
    ASSERT_EQ(resultOk, host->createInstance(messageId, messageId, &obj));
    // Creation hands over exactly one reference, so the single release below must bring the count
    // back to 0.
    EXPECT_EQ(1, HostMessage::liveCount());
    static_cast<IMessage*>(obj)->release();
    EXPECT_EQ(0, HostMessage::liveCount());
    ASSERT_EQ(resultOk, host->createInstance(listId, listId, &obj));
    static_cast<IAttributeList*>(obj)->release();
    // obj still holds the address of the released list, so finding null afterwards shows that the
    // refused call itself clears it.
    EXPECT_EQ(resultFalse, host->createInstance(otherId, otherId, &obj));
    EXPECT_EQ(nullptr, obj);
    EXPECT_EQ(resultFalse, host->createInstance(messageId, otherId, &obj));  // a message is no stream
    EXPECT_EQ(nullptr, obj);
    // The refused request for a stream must not leave a message behind that nobody can release.
    EXPECT_EQ(0, HostMessage::liveCount());
    EXPECT_EQ(invalidArgument, host->createInstance(messageId, messageId, nullptr));
    host->release();
}

TEST(HostAttributeListTest, ValuesByKeyAndKind)
{
    auto* host = new HostApplication;
    TUID id;
    IMessage::iid.toTUID(id);
    void* obj = nullptr;
    host->createInstance(id, id, &obj);
    auto* message = static_cast<IMessage*>(obj);
    EXPECT_EQ(nullptr, message->getMessageID());
    message->setMessageID("Ping");
    EXPECT_STREQ("Ping", message->getMessageID());
    // The list belongs to the message: it is not released here, and it is not to be used after the
    // message's release.
    IAttributeList* list = message->getAttributes();

    EXPECT_EQ(resultOk, list->setInt("n", -5));
    EXPECT_EQ(resultOk, list->setFloat("f", 0.25));
    EXPECT_EQ(resultOk, list->setString("s", w(u"hello")));
    // The zero in the middle shows that the length comes from the count passed, not from a
    // terminator; the 2 behind it is checked below.
    const char bytes[] = {1, 0, 2};
    EXPECT_EQ(resultOk, list->setBinary("b", bytes, 3));

    int64 n = 0;
    double f = 0;
    EXPECT_EQ(resultOk, list->getInt("n", n));
    EXPECT_EQ(-5, n);
    EXPECT_EQ(resultFalse, list->getInt("f", n));  // another kind
    EXPECT_EQ(resultOk, list->getFloat("f", f));
    EXPECT_EQ(0.25, f);
    EXPECT_EQ(resultFalse, list->getFloat("missing", f));

    char16 text[4];
    // The size counts characters, not bytes: 4 leaves room for "hel" and the terminator. With 0
    // not even the terminator fits, which is an invalid argument.
    EXPECT_EQ(resultOk, list->getString("s", text, 4));  // cut to fit, terminated
    EXPECT_EQ(std::u16string(u"hel"), std::u16string(reinterpret_cast<const char16_t*>(text)));
    EXPECT_EQ(invalidArgument, list->getString("s", text, 0));
    EXPECT_EQ(invalidArgument, list->setString("s", nullptr));

    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_EQ(resultOk, list->getBinary("b", data, size));
    EXPECT_EQ(3u, size);
    EXPECT_EQ(2, static_cast<const char*>(data)[2]);
    EXPECT_EQ(invalidArgument, list->setInt(nullptr, 1));
    // A null key is an error when setting, but when getting it is answered like a key that is not
    // there.
    EXPECT_EQ(resultFalse, list->getBinary(nullptr, data, size));
    message->release();
    host->release();
}

TEST(ParameterChangesTest, QueuesPerParameterWithPointsInOffsetOrder)
{
    auto* changes = new ParameterChanges;
    int32 index = -1;
    // index serves two purposes here: addParameterData sets it to the queue's position, addPoint
    // to the point's position within the queue.
    IParamValueQueue* gain = changes->addParameterData(7, index);
    EXPECT_EQ(0, index);
    gain->addPoint(100, 0.5, index);
    // Offset 10 goes in before 100 although it came later, so it gets index 0 and the point at 100
    // moves to 1.
    gain->addPoint(10, 0.1, index);
    EXPECT_EQ(0, index);
    gain->addPoint(100, 0.7, index);  // same offset: replaced
    EXPECT_EQ(1, index);
    EXPECT_EQ(2, gain->getPointCount());
    int32 offset;
    ParamValue value;
    ASSERT_EQ(resultOk, gain->getPoint(1, offset, value));
    EXPECT_EQ(100, offset);
    EXPECT_EQ(0.7, value);
    EXPECT_EQ(resultFalse, gain->getPoint(2, offset, value));

    // A known id gives the same queue back instead of a second one, so 9 gets index 1 and the
    // count is 2.
    EXPECT_EQ(gain, changes->addParameterData(7, index));
    changes->addParameterData(9, index);
    EXPECT_EQ(1, index);
    EXPECT_EQ(2, changes->getParameterCount());
    EXPECT_EQ(nullptr, changes->getParameterData(2));
    auto last = changes->lastValues();
    ASSERT_EQ(1u, last.size());  // the queue of 9 holds no point
    EXPECT_EQ(7u, last[0].first);

    changes->clear();
    EXPECT_EQ(0, changes->getParameterCount());
    // The new first queue must show neither the id 7 nor the two points held at this position
    // before clear().
    IParamValueQueue* reused = changes->addParameterData(3, index);
    EXPECT_EQ(3u, reused->getParameterId());
    EXPECT_EQ(0, reused->getPointCount());
    changes->release();

    auto* events = new EventList;
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.noteOn.pitch = 60;
    events->addEvent(e);
    Event got{};
    EXPECT_EQ(resultOk, events->getEvent(0, got));
    EXPECT_EQ(60, got.noteOn.pitch);
    EXPECT_EQ(resultFalse, events->getEvent(1, got));
    events->release();
}

TEST(MemoryStreamTest, ReadWriteSeek)
{
    auto* stream = new MemoryStream;
    char abc[] = "abc";
    int32 done = 0;
    EXPECT_EQ(resultOk, stream->write(abc, 3, &done));
    EXPECT_EQ(3, done);
    int64 pos = 0;
    EXPECT_EQ(resultOk, stream->seek(5, fromStart, &pos));
    EXPECT_EQ(5, pos);
    // Seeking to 5 went past the three bytes written. One byte there makes the size 6, with bytes
    // 3 and 4 filled in as zero.
    EXPECT_EQ(resultOk, stream->write(abc, 1));  // the gap is zero
    EXPECT_EQ(6u, stream->bytes().size());
    EXPECT_EQ(0, stream->bytes()[4]);
    // The end is at 6, so -7 would land at -1 and is refused, while -2 below lands at 4.
    EXPECT_EQ(resultFalse, stream->seek(-7, fromEnd));
    EXPECT_EQ(resultOk, stream->seek(-2, fromEnd, &pos));
    char out[8] = {0};
    // Only two bytes are left from 4 on. They are delivered and counted in done even though the
    // result is resultFalse.
    EXPECT_EQ(resultFalse, stream->read(out, 8, &done));  // short
    EXPECT_EQ(2, done);
    EXPECT_EQ(resultOk, stream->read(out, 0, &done));
    EXPECT_EQ(invalidArgument, stream->read(out, -1, &done));
    EXPECT_EQ(invalidArgument, stream->seek(0, 9));
    EXPECT_EQ(resultOk, stream->tell(&pos));
    // The short read stopped at 6, and neither the empty read nor the refused calls after it moved
    // the position.
    EXPECT_EQ(6, pos);
    stream->release();
}

