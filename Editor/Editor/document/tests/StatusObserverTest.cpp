// The device-status observer: each status the library reports from its own
// threads becomes one posted event on the GUI thread, or none.
#include "FakeMemAPI.h"
#include "StatusObserver.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

namespace {

// Records the status events it receives.
class Target : public QWidget {
public:
    // Equality is needed so that whole vectors of events can be compared in one check.
    struct Got {
        int type;
        int value;
        bool operator==(const Got& o) const { return type == o.type && value == o.value; }
    };
    std::vector<Got> got;

protected:
    // Other custom events fail the cast and are ignored, so the record holds status events only.
    void customEvent(QEvent* e) override
    {
        if (auto* s = dynamic_cast<StatusObserverEvent*>(e))
            got.push_back({static_cast<int>(s->type()), s->value()});
    }
};

// Sample rates arrive in hertz and leave as the index 0 to 3. A rate outside the four, such as
// 176400, is an error and posts nothing, whereas an unknown status number is accepted with S_OK
// and also posts nothing. Other statuses pass their length on as the event's value.
TEST(StatusObserver, EachStatusBecomesItsEventOnTheGuiThread)
{
    zqtest::ensureApp();
    struct Case {
        const char* what;
        IStatusObserver::STATUS_TYPE status;
        unsigned int length;
        HRESULT result;
        std::vector<Target::Got> events;
    };
    const Case cases[] = {
        {"store finished", IStatusObserver::STATUS_FUNCTION, 0x1234, S_OK, {{1007, 0x1234}}},
        {"versions", IStatusObserver::STATUS_VERSION, 24, S_OK, {{1010, 24}}},
        {"device present", IStatusObserver::STATUS_DEVICE_PRESENT, 1, S_OK, {{1012, 1}}},
        {"device gone", IStatusObserver::STATUS_DEVICE_PRESENT, 0, S_OK, {{1012, 0}}},
        {"44.1 kHz", IStatusObserver::STATUS_SAMPLE_RATE, 44100, S_OK, {{1013, 0}}},
        {"48 kHz", IStatusObserver::STATUS_SAMPLE_RATE, 48000, S_OK, {{1013, 1}}},
        {"88.2 kHz", IStatusObserver::STATUS_SAMPLE_RATE, 88200, S_OK, {{1013, 2}}},
        {"96 kHz", IStatusObserver::STATUS_SAMPLE_RATE, 96000, S_OK, {{1013, 3}}},
        {"176.4 kHz", IStatusObserver::STATUS_SAMPLE_RATE, 176400, E_FAIL, {}},
        {"writes lost", IStatusObserver::STATUS_WRITE_FAILED, 1, S_OK, {{StatusObserverEvent::kWriteFailed, 1}}},
        {"unknown status", static_cast<IStatusObserver::STATUS_TYPE>(5), 1, S_OK, {}},
        {"negative status", static_cast<IStatusObserver::STATUS_TYPE>(-1), 1, S_OK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target target;
        StatusObserver observer(&target);
        EXPECT_EQ(observer.Notify(c.status, nullptr, c.length), c.result);
        // Notify may run on a library thread, so the widget must not be called from inside it; the
        // event is delivered only when the queue is processed.
        EXPECT_TRUE(target.got.empty()) << "posted, not sent";
        zqtest::processPosted();
        EXPECT_EQ(target.got, c.events);
    }
}

// Goes through registration rather than a direct Notify, and checks that two statuses arrive in
// the order they were pushed.
TEST(StatusObserver, StatusFromTheLibrarysThreadsArrivesAsEvents)
{
    zqtest::ensureApp();
    zqtest::FakeMemAPI mem;
    Target target;
    StatusObserver observer(&target);
    ASSERT_EQ(mem.RegisterStatusObserver(&observer), S_OK);
    mem.pushStatus(IStatusObserver::STATUS_SAMPLE_RATE, nullptr, 88200);
    mem.pushStatus(IStatusObserver::STATUS_DEVICE_PRESENT, nullptr, 0);
    zqtest::processPosted();
    EXPECT_EQ(target.got, (std::vector<Target::Got>{{1013, 2}, {1012, 0}}));
    // The observer is destroyed before the fake, so it is unregistered while both still exist.
    mem.UnregisterStatusObserver(&observer);
}

TEST(StatusObserver, WithoutATargetEveryStatusIsRefused)
{
    zqtest::ensureApp();
    StatusObserver observer(nullptr);
    // 48000 is a valid rate, so for the sample-rate status too the failure is due to the missing
    // target.
    for (int status = 0; status < 5; ++status)
        EXPECT_EQ(observer.Notify(static_cast<IStatusObserver::STATUS_TYPE>(status), nullptr, 48000), E_FAIL);
    void* out = &observer;
    // The observer does not take part in COM lifetime: it refuses even its own interface id and
    // counts no references, so whoever created it must keep it alive while it is registered.
    EXPECT_EQ(observer.QueryInterface(IID_IStatusObserver.toCFUUIDBytes(), &out), E_FAIL);
    EXPECT_EQ(observer.AddRef(), 0u);
    EXPECT_EQ(observer.Release(), 0u);
}

}  // namespace
