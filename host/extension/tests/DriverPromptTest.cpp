// The offer to select the interface's driver: when it is asked, what the
// answers leave in the host's default pool, and the error message.
#include "ExtensionFixture.h"

#include "DefaultPool.h"

namespace exttest {

namespace {
const char* const kGroup = "KorvaneService";
// The tests look for this text inside log lines, so an answer logged after it, such as " -> No
// (checked)", does not stop a match.
const char* const kQuestion = "alert \"Do you want to select Ostrel ZQ640 as TAVR driver?\" [Yes|No]";
const char* const kError = "alert \"Ostrel ZQ640 driver could not be selected.\"";
} // namespace

class DriverPromptTest : public ExtensionTest {
protected:
    // The default of -1 stands for a missing entry, which keeps it apart from a stored 0, the
    // value an unticked box leaves.
    int32 poolInt(const char* key, int32 missing = -1)
    {
        int32 v = missing;
        return host->getPool()->getInt(kGroup, key, &v) ? v : missing;
    }
    std::string poolText(const char* key)
    {
        // A missing entry comes back as null, which must not reach the std::string constructor.
        const char8* t = host->getPool()->getString(kGroup, key);
        return t ? t : "(missing)";
    }
    // The pool as the previous host runs left it.
    void presetPool(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // This is a separate pool object on the file the next host will open, so it has to be
        // flushed before that host starts.
        stavio::DefaultPool* pool = new stavio::DefaultPool(options.poolPath);
        for (auto& e : entries) {
            // The date is the one text entry. Other values go through std::stoi, which throws when
            // the text is not a number.
            if (e.first == "USB-DATE")
                pool->setString(kGroup, e.first.c_str(), e.second.c_str());
            else
                pool->setInt(kGroup, e.first.c_str(), std::stoi(e.second));
        }
        pool->flush();
        pool->release();
    }
};

// Each case runs a new host on a pool file written for it. With USB-TAVR at 1, the question stays
// away only while the stored date equals the installed one: 2026-03-01 against 2026-04-02 asks
// again. No answer is queued, so the first button is taken with the box unticked, and each case
// that asks ends with USB-TAVR at 0.
TEST_F(DriverPromptTest, WhenTheQuestionIsAskedByDateAndStoredAnswers)
{
    struct Case {
        const char* what;
        std::string date;
        std::vector<std::pair<std::string, std::string>> pool;
        bool asked;
        // The last case expects -1 because a question that is not asked writes no USB-TAVR, and
        // the preset did not hold one.
        int32 usbTavrAfter;  // -1: missing
    } cases[] = {
        {"first start", "2026-03-01 10:00", {}, true, 0},
        {"silenced for this date", "2026-03-01 10:00", {{"USB-DATE", "2026-03-01 10:00"}, {"USB-TAVR", "1"}}, false, 1},
        {"not silenced", "2026-03-01 10:00", {{"USB-DATE", "2026-03-01 10:00"}, {"USB-TAVR", "0"}}, true, 0},
        {"driver reinstalled", "2026-04-02 09:30", {{"USB-DATE", "2026-03-01 10:00"}, {"USB-TAVR", "1"}}, true, 0},
        {"no date readable", "", {{"USB-DATE", "2026-03-01 10:00"}, {"USB-TAVR", "1"}}, true, 0},
        {"asked since the host started", "2026-03-01 10:00", {{"SETUP-USB-TAVR", "1"}}, false, -1},
    };
    startDevice();
    for (const Case& c : cases) {
        ::unlink(options.poolPath.c_str());
        // The date and the pool must both be in place before start(), which runs the service's
        // initialisation and with it the question. An empty date removes the file.
        writeDriverDate(dir.path, c.date);
        presetPool(c.pool);
        // Passing false selects "Built-in Audio", so the host is not yet on the interface's driver
        // and there is something to ask.
        start(false);
        EXPECT_EQ(hostLogHas(kQuestion), c.asked) << c.what;
        EXPECT_EQ(poolInt("USB-TAVR"), c.usbTavrAfter) << c.what;
        if (c.asked) {
            EXPECT_EQ(poolInt("SETUP-USB-TAVR"), 1) << c.what;
        }
        stop();
    }
}

TEST_F(DriverPromptTest, NoWithTheBoxTickedStoresTheFlagAndTheDate)
{
    startDevice();
    writeDriverDate(dir.path, "2026-03-01 10:00");
    host = nullptr;
    options.drivers = stavio::defaultAudioDrivers();
    // The answer is queued before the service asks.
    stavio::HostOptions o = options;
    host = new stavio::StavioHost(o);
    host->getPlatform()->setClock([this] { return now; });
    host->getAudioDevices()->select("Built-in Audio");
    // The 2 picks the second button and true ticks the box, which the log shows as "No (checked)".
    host->getAnswers().alerts.push_back({2, true});
    service = static_cast<XQF_ZVM*>(static_cast<IPluginBase*>(XQF_ZVM::newInstance(nullptr)));
    parts = new RecordingParts(calls);
    service->setParts(parts);
    // The question is asked and answered inside this call, so the checks below need no idle call.
    service->initialize(host->context());

    EXPECT_TRUE(hostLogHas(std::string(kQuestion) + " -> No (checked)"));
    EXPECT_EQ(poolInt("USB-TAVR"), 1);
    EXPECT_EQ(poolText("USB-DATE"), "2026-03-01 10:00");
    EXPECT_FALSE(service->isDriverOurs());
    EXPECT_FALSE(service->isClaimed());
}

TEST_F(DriverPromptTest, YesSelectsTheDriverAndTheInterfaceIsClaimed)
{
    startDevice();
    writeDriverDate(dir.path, "2026-03-01 10:00");
    start(false);  // unanswered: the first button
    EXPECT_TRUE(hostLogHas(std::string(kQuestion) + " -> Yes (unchecked)"));
    EXPECT_FALSE(hostLogHas(kError));
    EXPECT_TRUE(service->isDriverOurs());
    EXPECT_TRUE(service->isClaimed());
    // Yes without the tick still writes the flag, as 0, so the next start asks again.
    EXPECT_EQ(poolInt("USB-TAVR"), 0);
    EXPECT_EQ(poolText("USB-DATE"), "(missing)");  // the box was not ticked
}

// The near misses are a name in other letter case and one with a suffix. "Built-in Audio" stays in
// the list because start(false) selects it.
TEST_F(DriverPromptTest, OnlyAnExactNameIsSelectedElseTheErrorIsShown)
{
    startDevice();
    options.drivers.clear();
    for (const char* name : {"Built-in Audio", "ostrel zq640", "Ostrel ZQ640 (2)"})
        options.drivers.push_back({name, [](int32, int32) { return std::vector<stavio::PortRegistry::PortSpec>(); }});
    start(false);
    EXPECT_TRUE(hostLogHas(kQuestion));
    EXPECT_TRUE(hostLogHas(kError));
    EXPECT_FALSE(service->isDriverOurs());
}

TEST_F(DriverPromptTest, NothingIsAskedWhenTheHostAlreadyUsesTheDriver)
{
    startDevice();
    start(true);
    EXPECT_FALSE(hostLogHas("alert"));
    // Neither entry may exist at all here, not even as 0, which shows that the whole step was
    // passed over.
    EXPECT_FALSE(host->getPool()->hasEntry(kGroup, "SETUP-USB-TAVR"));
    EXPECT_FALSE(host->getPool()->hasEntry(kGroup, "USB-TAVR"));
}

// The box is ticked so that the date gets stored. Of its 400 characters the first 259 are kept.
TEST_F(DriverPromptTest, ALongDateIsCutToItsField)
{
    startDevice();
    writeDriverDate(dir.path, std::string(400, '7'));
    host = nullptr;
    stavio::HostOptions o = options;
    host = new stavio::StavioHost(o);
    host->getAudioDevices()->select("Built-in Audio");
    host->getAnswers().alerts.push_back({2, true});
    service = static_cast<XQF_ZVM*>(static_cast<IPluginBase*>(XQF_ZVM::newInstance(nullptr)));
    service->initialize(host->context());
    EXPECT_EQ(poolText("USB-DATE"), std::string(259, '7'));
}

} // namespace exttest
