// The common ground of processor and controller: host context, peer
// connection and text messages.
#include "ComponentTestUtil.h"
#include "HostMessage.h"

#include "sdk/component/componentbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace comptest;

namespace {

// A component base that keeps the texts it receives.
class Receiver : public ComponentBase {
public:
    ResultCode receiveText(const char8* text) override
    {
        // push_back builds a std::string copy, so the kept text does not depend on the caller's
        // buffer after this call.
        texts.push_back(text);
        return resultOk;
    }
    std::vector<std::string> texts;
};

// Two components connected to each other, as a host connects processor and
// controller, with a counting host context.
struct Pair {
    // Both components get the host context before they are connected, since sendTextMessage needs
    // it to have a message made. Each direction of the connection takes its own connect call.
    Pair()
    {
        a->initialize(static_cast<IHostApplication*>(host));
        b->initialize(static_cast<IHostApplication*>(host));
        a->connect(b);
        b->connect(a);
    }
    // terminate comes before release because connected peers hold references to each other;
    // release alone would leave each count at 1. A test may already have terminated a, so
    // terminate has to bear a second call.
    ~Pair()
    {
        a->terminate();
        b->terminate();
        a->release();
        b->release();
        host->release();
    }
    CountingHost* host = new CountingHost;
    Receiver* a = new Receiver;
    Receiver* b = new Receiver;
};

// Returns a message that the caller must release; it outlives the temporary host that made it. The
// same id serves as class and interface id, copied into a local TUID because createInstance takes
// non-const arrays. A null id leaves the message ID unset.
IMessage* makeMessage(const char8* id)
{
    auto* host = new qpx3host::HostApplication;
    void* obj = nullptr;
    TUID iid;
    IMessage::iid.toTUID(iid);
    host->createInstance(iid, iid, &obj);
    host->release();
    auto* message = static_cast<IMessage*>(obj);
    if (id)
        message->setMessageID(id);
    return message;
}

} // namespace

// A null context is accepted but does not occupy the slot, so the real host still fits in
// afterwards. The count of 2 is the test's reference plus the component's; the refused second call
// must not add a third, and terminate brings it back to 1.
TEST(ComponentBaseLifeCycle, InitializeHoldsOneContextAndRefusesASecond)
{
    auto* host = new CountingHost;
    auto* c = new Receiver;
    EXPECT_EQ(resultOk, c->initialize(nullptr));
    EXPECT_EQ(nullptr, c->getHostContext());
    EXPECT_EQ(resultOk, c->initialize(static_cast<IHostApplication*>(host)));
    EXPECT_EQ(2u, refCount(host));
    EXPECT_EQ(resultFalse, c->initialize(static_cast<IHostApplication*>(host)));
    EXPECT_EQ(2u, refCount(host));
    EXPECT_EQ(resultOk, c->terminate());
    EXPECT_EQ(1u, refCount(host));
    EXPECT_EQ(nullptr, c->getHostContext());
    c->release();
    host->release();
}

// One peer at a time: b is refused while a is connected, and disconnect works only with the
// current peer, so b, null and a repeated a all give resultFalse. The peer is held by reference,
// which takes a's count from 1 to 2 and back.
TEST(ComponentBaseLifeCycle, ConnectAndDisconnectKeepOnePeer)
{
    auto* c = new Receiver;
    auto* a = new Receiver;
    auto* b = new Receiver;
    EXPECT_EQ(invalidArgument, c->connect(nullptr));
    EXPECT_EQ(resultOk, c->connect(a));
    EXPECT_EQ(2u, refCount(static_cast<IConnectionPoint*>(a)));
    EXPECT_EQ(resultFalse, c->connect(b));
    EXPECT_EQ(static_cast<IConnectionPoint*>(a), c->getPeer());
    EXPECT_EQ(resultFalse, c->disconnect(b));
    EXPECT_EQ(resultFalse, c->disconnect(nullptr));
    EXPECT_EQ(resultOk, c->disconnect(a));
    EXPECT_EQ(nullptr, c->getPeer());
    EXPECT_EQ(1u, refCount(static_cast<IConnectionPoint*>(a)));
    EXPECT_EQ(resultFalse, c->disconnect(a));
    a->release();
    b->release();
    c->release();
}

TEST(ComponentBaseLifeCycle, TerminateDisconnectsThePeerFromThisObjectFirst)
{
    Pair pair;
    ASSERT_EQ(static_cast<IConnectionPoint*>(pair.b), pair.a->getPeer());
    ASSERT_EQ(static_cast<IConnectionPoint*>(pair.a), pair.b->getPeer());
    EXPECT_EQ(resultOk, pair.a->terminate());
    // b was told to let go of a, and a let go of b.
    EXPECT_EQ(nullptr, pair.b->getPeer());
    EXPECT_EQ(nullptr, pair.a->getPeer());
    // A count of 1 is the reference Pair itself holds; a peer still holding on would make it 2.
    EXPECT_EQ(1u, refCount(static_cast<IConnectionPoint*>(pair.a)));
    EXPECT_EQ(1u, refCount(static_cast<IConnectionPoint*>(pair.b)));
}

TEST(ComponentBaseMessages, TextTravelsToThePeer)
{
    Pair pair;
    EXPECT_EQ(resultOk, pair.a->sendTextMessage("hello"));
    EXPECT_EQ(std::vector<std::string>{"hello"}, pair.b->texts);
    // One text costs one created object, and no live message remains once the call has returned.
    EXPECT_EQ(1, pair.host->created);
    EXPECT_EQ(0, qpx3host::HostMessage::liveCount());
}

// The same address carries two texts, so the outcome must follow the buffer's content at the time
// of each call, not its pointer.
TEST(ComponentBaseMessages, TextFromAReusedBufferIsTheTextOfEachCall)
{
    Pair pair;
    char buffer[32];
    std::strcpy(buffer, "first");
    pair.a->sendTextMessage(buffer);
    std::strcpy(buffer, "second");
    pair.a->sendTextMessage(buffer);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), pair.b->texts);
}

TEST(ComponentBaseMessages, SendingWithoutPeerMakesAndReleasesTheMessage)
{
    auto* host = new CountingHost;
    auto* c = new Receiver;
    c->initialize(static_cast<IHostApplication*>(host));
    // The message is made even though no peer can take it: created rises to 1 while the call
    // fails. The live count of 0 shows that the failing path releases it too.
    EXPECT_EQ(resultFalse, c->sendTextMessage("nobody"));
    EXPECT_EQ(1, host->created);
    EXPECT_EQ(0, qpx3host::HostMessage::liveCount());
    c->terminate();
    c->release();
    host->release();
}

TEST(ComponentBaseMessages, WithoutHostApplicationNoMessageIsMade)
{
    // PlainContext answers only FUnknown, so a component can hold it as context but gets no
    // IHostApplication from it to make messages with.
    auto* context = new PlainContext;
    auto* c = new Receiver;
    auto* peer = new Receiver;
    EXPECT_EQ(nullptr, c->allocateMessage());  // no context at all
    c->initialize(context);
    c->connect(peer);
    EXPECT_EQ(nullptr, c->allocateMessage());
    EXPECT_EQ(resultFalse, c->sendTextMessage("lost"));
    EXPECT_TRUE(peer->texts.empty());
    EXPECT_EQ(resultFalse, c->sendMessage(nullptr));
    c->terminate();
    c->release();
    peer->release();
    context->release();
}

TEST(ComponentBaseMessages, NotifyTakesOnlyTextMessagesWithText)
{
    auto* c = new Receiver;
    EXPECT_EQ(invalidArgument, c->notify(nullptr));

    // This message does carry a text, so its ID alone is the reason for the refusal.
    IMessage* other = makeMessage("Other");
    other->getAttributes()->setString("Text", w(u"ignored"));
    EXPECT_EQ(resultFalse, c->notify(other));
    other->release();

    IMessage* noId = makeMessage(nullptr);
    EXPECT_EQ(resultFalse, c->notify(noId));
    noId->release();

    IMessage* withoutText = makeMessage("TextMessage");
    EXPECT_EQ(resultFalse, c->notify(withoutText));
    withoutText->release();
    EXPECT_TRUE(c->texts.empty());

    // IDs are compared with case: this one differs from the accepted "TextMessage" in its capitals
    // only.
    IMessage* lowerCase = makeMessage("textmessage");
    lowerCase->getAttributes()->setString("Text", w(u"ignored"));
    EXPECT_EQ(resultFalse, c->notify(lowerCase));
    lowerCase->release();
    EXPECT_TRUE(c->texts.empty());
    c->release();
}

TEST(ComponentBaseMessages, ReceivedTextIsCutTo255Characters)
{
    auto* c = new Receiver;
    std::u16string longText(300, u'x');
    IMessage* message = makeMessage("TextMessage");
    message->getAttributes()->setString("Text", w(longText.c_str()));
    // The cut is silent: 45 of the 300 characters are lost and notify still answers resultOk.
    EXPECT_EQ(resultOk, c->notify(message));
    message->release();
    ASSERT_EQ(1u, c->texts.size());
    EXPECT_EQ(std::string(255, 'x'), c->texts[0]);
    c->release();
}

TEST(ComponentBaseMessages, PlainReceiverAnswersOk)
{
    // Without an override of receiveText the text is kept nowhere, so resultOk means accepted, not
    // stored.
    auto* c = new ComponentBase;
    IMessage* message = makeMessage("TextMessage");
    message->getAttributes()->setString("Text", w(u"hi"));
    EXPECT_EQ(resultOk, c->notify(message));
    message->release();
    c->release();
}
