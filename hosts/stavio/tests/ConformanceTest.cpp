// Every host interface called by slot number from a module built like a
// real extension.
#include "TestHost.h"

namespace stavio_test {

TEST_F(HostTest, EverySlotAnswersAsPromised)
{
    start();
    host->getAnswers().alerts.push_back({2, true});
    host->getAnswers().dialogs.push_back({true, {}});
    auto check = symbol<int (*)(Ostrel::FUnknown*, char*, int)>("StavioTest_conformance");
    ASSERT_NE(check, nullptr);
    char report[8192] = {};
    EXPECT_EQ(check(host->context(), report, sizeof report), 0) << report;
    // The question went out with both buttons and its answer was logged.
    bool logged = false;
    for (auto& l : host->getLog().lines())
        logged = logged || l == "alert \"Select the driver?\" [Yes|No] -> No (checked)";
    EXPECT_TRUE(logged);
}

} // namespace stavio_test
