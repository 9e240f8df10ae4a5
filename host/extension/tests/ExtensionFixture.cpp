/*
 * Brings up a host and the extension service for a test, and searches what they recorded. start()
 * builds the host, queues the alert answers, then creates and initialises the service with
 * recording parts that write to the test's call list.
 */
#include "ExtensionFixture.h"

#include <fstream>

#include <unistd.h>

namespace exttest {

namespace {
const int kIpcSuffixSet = useOwnHandoverNames("extcore");
} // namespace

void writeDriverDate(const std::string& configHome, const std::string& date)
{
    const std::string file = configHome + "/com.korvane.Extensions.USB";
    // Tests use a missing file as the unreadable date.
    if (date.empty()) {
        ::unlink(file.c_str());
        return;
    }
    std::ofstream out(file);
    out << "# installed drivers\nNSServices.0.NSUserData = " << date << "\n";
}

void ExtensionTest::start(bool ourDriver)
{
    makeHost(ourDriver ? kZQDriverName : "Built-in Audio");
    // Answers must be queued before initService(), during which the driver question is asked.
    for (const stavio::AlertAnswer& a : alertAnswers)
        host->getAnswers().alerts.push_back(a);
    makeService();
    parts = new RecordingParts(calls);
    initService(parts);
}

void ExtensionTest::stop()
{
    ServiceFixture::stop();
    parts = nullptr;
}

bool ExtensionTest::waitForDump(int timeoutMs)
{
    // device() is null until the interface is claimed, so each poll checks it first.
    return devsim::waitUntil([this] { return device() && device()->allDataReceived.load() != 0; }, timeoutMs);
}

size_t ExtensionTest::find(const std::vector<std::string>& lines, const std::string& text, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return i;
    return std::string::npos;
}

bool ExtensionTest::hostLogHas(const std::string& text) const
{
    for (const std::string& l : host->getLog().lines())
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace exttest
