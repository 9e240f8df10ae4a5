// What the page tests add to the document fixture: the writes as text, the
// centre of a widget and the debug switch.
#pragma once

#include "DocumentFixture.h"
#include "FakeMemAPI.h"
#include "MySettings.h"

#include <QSettings>

#include <string>
#include <vector>

namespace zqtest {

using Writes = std::vector<std::string>;

// Debug mode ("useDriver" 0) on, or the default back.
inline void setDebugMode(bool on)
{
    QSettings debug(QSettings::UserScope, NS_MySettings::ORGANIZATION, NS_MySettings::DEBUG_APPLICATION);
    if (on)
        debug.setValue(NS_MySettings::KEY_USE_DRIVER, 0);
    else
        debug.remove(NS_MySettings::KEY_USE_DRIVER);
}

class PageTest : public DocumentTest<FakeMemAPI> {
protected:
    void SetUp() override
    {
        DocumentTest<FakeMemAPI>::SetUp();
        ASSERT_TRUE(doc->isBound());
    }

    // The writes since the last clearCalls, as "op id/channel=value".
    Writes writes() const
    {
        Writes out;
        for (const MemCall& c : mem.writes())
            out.push_back(c.op + " " + std::to_string(c.prmId) + "/" + std::to_string(c.channel) + "=" +
                          std::to_string(static_cast<int32_t>(c.value)));
        return out;
    }
    static QPoint centre(const QWidget* w) { return w->rect().center(); }
};

}  // namespace zqtest
