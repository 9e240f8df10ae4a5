// FObject counts, type names and the change hook; FVariant ownership.
#include "SdkTestUtil.h"

#include "sdk/base/objects/fvariant.h"
#include "sdk/base/strings/stringobject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ostrel;
using namespace sdktest;

namespace {

TEST(FObjectCount, StartsAtOneAndDeletesOnLastRelease)
{
    int destroyed = 0;
    auto* o = new Counted(&destroyed);
    EXPECT_EQ(1, o->getRefCount());
    // addRef and release return the new count, so the 0 from the last release tells the caller
    // that the object is gone.
    EXPECT_EQ(2u, o->addRef());
    EXPECT_EQ(1u, o->release());
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(0u, o->release());
    EXPECT_EQ(1, destroyed);
}

// Takes and drops references to itself while being destroyed.
class SelfReferencing : public FObject {
public:
    explicit SelfReferencing(int* destroyed) : destroyed(destroyed) {}
    ~SelfReferencing() override
    {
        // Runs when the count has already reached its end. If this release were taken for the last
        // one, it would delete the object a second time.
        addRef();
        release();
        ++*destroyed;
    }

private:
    int* destroyed;
};

TEST(FObjectCount, CallsDuringDeletionNeverDeleteAgain)
{
    // Goes up once per destructor run, so a repeated deletion would show as 2.
    int destroyed = 0;
    (new SelfReferencing(&destroyed))->release();
    EXPECT_EQ(1, destroyed);
}

TEST(FObjectQuery, AnswersItsOwnIdsOnly)
{
    auto* o = new Counted;
    // The three ids must give the same IDependent pointer. It is compared as a void pointer, so a
    // differently adjusted base address would fail. A successful query adds a reference, which the
    // release in the loop gives back.
    for (const char* id : {static_cast<const char*>(FUnknown::iid), static_cast<const char*>(IDependent::iid),
                           static_cast<const char*>(FObject::iid)}) {
        void* answer = nullptr;
        EXPECT_EQ(resultOk, o->queryInterface(id, &answer));
        EXPECT_EQ(static_cast<IDependent*>(o), answer);
        o->release();
    }
    // Starts as a non-null value to show that a refused query writes null itself.
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(noInterface, o->queryInterface(IBStream::iid, &answer));
    EXPECT_EQ(nullptr, answer);
    EXPECT_EQ(1, o->getRefCount());
    EXPECT_TRUE(FObject::iid.isValid());
    o->release();
}

TEST(FObjectType, NamesAndCasts)
{
    // The false argument takes over the reference from new, so the pointer destroys the object at
    // the end of the test.
    IPtr<StringObject> s(new StringObject, false);
    EXPECT_STREQ("StringObject", s->isA());
    EXPECT_TRUE(s->isTypeOf("StringObject", false));
    EXPECT_TRUE(s->isTypeOf("StringObject", true));
    // The second argument says whether base classes count: FObject matches a StringObject only
    // when it is true. isA with a name behaves like false, as the checks below show.
    EXPECT_FALSE(s->isTypeOf("FObject", false));
    EXPECT_TRUE(s->isTypeOf("FObject", true));
    EXPECT_FALSE(s->isTypeOf(nullptr, true));
    EXPECT_TRUE(s->isA("StringObject"));
    EXPECT_FALSE(s->isA("FObject"));

    IPtr<Counted> c(new Counted, false);
    FObject* asBase = c;
    EXPECT_EQ(c.get(), FCast<Counted>(asBase));
    // A cast to an unrelated class gives null instead of a wrong pointer, and a null input stays
    // null.
    EXPECT_EQ(nullptr, FCast<StringObject>(asBase));
    EXPECT_EQ(nullptr, FCast<Counted>(static_cast<FObject*>(nullptr)));

    FObject plain;
    EXPECT_STREQ("FObject", plain.isA());
    EXPECT_TRUE(plain.isTypeOf("FObject", false));
}

class RecordingObject : public FObject {
public:
    void updateDone(int32 message) override { done.push_back(message); }
    std::vector<int32> done;
};

// Writes the calls down as text, so a single comparison covers their kind, message and order. It
// lives on the stack, which is why the counting functions return a constant and never delete.
class RecordingHandler : public IUpdateHandler {
public:
    ResultCode queryInterface(const TUID, void**) override { return noInterface; }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    ResultCode addDependent(FUnknown*, IDependent*) override { return log("add"); }
    ResultCode removeDependent(FUnknown*, IDependent*) override { return log("remove"); }
    ResultCode triggerUpdates(FUnknown*, int32 m) override { return log("now " + std::to_string(m)); }
    ResultCode deferUpdates(FUnknown*, int32 m) override { return log("later " + std::to_string(m)); }
    ResultCode log(const std::string& s)
    {
        calls.push_back(s);
        return resultOk;
    }
    std::vector<std::string> calls;
};

TEST(FObjectChange, WithoutHandlerUpdateDoneIsCalledOnce)
{
    RecordingObject o;
    // With no handler, both changed and deferUpdate reach updateDone on the object itself, and the
    // deferred one isn't held back. The call with a null dependent adds no entry.
    o.changed(5);
    o.deferUpdate(6);
    o.addDependent(nullptr);
    EXPECT_EQ((std::vector<int32>{5, 6}), o.done);
}

TEST(FObjectChange, AnInstalledHandlerIsCalledInstead)
{
    RecordingHandler handler;
    // The pointer is global to all objects, so it has to be cleared before handler goes out of
    // scope, or later changes would call a dead object.
    FObject::gUpdateHandler = &handler;
    RecordingObject o;
    o.changed(5);
    o.deferUpdate(6);
    o.addDependent(&o);
    o.removeDependent(&o);
    FObject::gUpdateHandler = nullptr;
    // The handler replaces the direct call: since it passes nothing on, updateDone is not reached.
    EXPECT_TRUE(o.done.empty());
    EXPECT_EQ((std::vector<std::string>{"now 5", "later 6", "add", "remove"}), handler.calls);
}

TEST(FVariantOwnership, CopiesOwnTheirTextAndShareObjects)
{
    char text[] = "reverb";
    // Built from a pointer, the variant only borrows the text, which must outlive it. A copy makes
    // its own text, so the addresses differ while the contents agree.
    FVariant borrowed(static_cast<const char8*>(text));
    EXPECT_FALSE(borrowed.isOwner());
    {
        FVariant copy(borrowed);
        EXPECT_TRUE(copy.isOwner());
        EXPECT_NE(text, copy.getString8());
        EXPECT_STREQ("reverb", copy.getString8());
        copy.empty();
        EXPECT_EQ(0, copy.getType());
    }
    // Emptying the copy freed the copy's text and left the original pointer and characters
    // untouched.
    EXPECT_EQ(text, borrowed.getString8());
    EXPECT_STREQ("reverb", text);

    W wide(u"hall");
    FVariant w(static_cast<const char16*>(wide));
    FVariant wcopy;
    // Assignment must duplicate the text just as the copy constructor does.
    wcopy = w;
    EXPECT_TRUE(wcopy.isOwner());
    EXPECT_EQ(u"hall", U(wcopy.getString16()));

    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    {
        // The first variant takes no reference and the copy takes one, so the count is 2 and not
        // 3. Emptying the copy returns it to 1, the assignment raises it again, and the block's
        // end gives that reference back.
        FVariant v(object->unknownCast());
        FVariant copy(v);
        EXPECT_EQ(2, object->getRefCount());
        copy.empty();
        EXPECT_EQ(1, object->getRefCount());
        copy = v;
        EXPECT_EQ(2, object->getRefCount());
    }
    EXPECT_EQ(1, object->getRefCount());
    object->release();
    EXPECT_EQ(1, destroyed);

    FVariant number(int64(-7));
    FVariant ncopy(number);
    EXPECT_EQ(-7, ncopy.getInt());
    EXPECT_FALSE(ncopy.isOwner());
    // A null text leaves nothing to duplicate, so its copy owns nothing, just as the copied number
    // doesn't.
    FVariant nullText(static_cast<const char8*>(nullptr));
    FVariant nullCopy(nullText);
    EXPECT_FALSE(nullCopy.isOwner());
}

} // namespace
