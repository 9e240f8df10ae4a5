// A scene file named on the command line, as a user starts the application
// with one: once the device has answered, the file's current data is in the
// device's memory and on the mixer page, and its scenes are the
// application's; also when the device is plugged in only after the start.
#include "TrafficBudget.h"
#include "AppFixture.h"

#include "ItemTable.h"
#include "SceneFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <string>

namespace {

using namespace NS_SceneMemory;

// Input 1's pan dial with its value field, and its fader, in the main
// window: the strips start at (2, 29) + (0, 17).
const QRect kPan(2 + 4, 29 + 17 + 248, 42, 45);
const QRect kFader(2 + 32, 29 + 17 + 300, 16, 163);

// Input 1's mix-1 level and pan.
struct Mix {
    int level;
    int pan;
};
constexpr Mix kFileMix{100, 9};
constexpr Mix kDeviceMix{10, -5};

class StartSceneEndToEnd : public e2e::AppFixture {
protected:
    bool setDevice(const Mix& m)
    {
        return sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " 0 " + std::to_string(m.level)).ok &&
               sim->ctl("set " + std::to_string(ChSendMixBus1Pan) + " 0 " + std::to_string(m.pan)).ok;
    }
    bool deviceHolds(const Mix& m) const
    {
        return sim->get(ChSendMixBus1Level, 0) == static_cast<uint32_t>(m.level) &&
               sim->get(ChSendMixBus1Pan, 0) == static_cast<uint32_t>(m.pan);
    }

    // A scene file whose current data is the device's memory with `m`,
    // with two named scenes, written while the device holds it; the
    // device is then set to kDeviceMix.
    QString writeSceneFile(const Mix& m)
    {
        EXPECT_TRUE(setDevice(m));
        const std::string hex = sim->text("image scene");
        const QByteArray image = QByteArray::fromHex(QByteArray::fromStdString(hex));
        EXPECT_GT(image.size(), 1000) << hex.substr(0, 200);
        const QString path = home() + "/scenes/live.ZQ640";
        QDir().mkpath(home() + "/scenes");
        QSaveFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QXmlStreamWriter w(&file);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeDTD(DTD_DOCTYPEXJ);
        w.writeStartElement(ELEMENT_XJFILE);
        w.writeTextElement(ELEMENT_HEADER, HEADER_NAME);
        w.writeTextElement(ELEMENT_VERSION, VERSION_NUMBER);
        w.writeStartElement(ELEMENT_SCENEDATA);
        int n = kFirstUserScene;
        for (const char* name : {"Verse", "Chorus"}) {
            SceneData scene(n++);
            scene.name = name;
            scene.data = image;
            writeScene(w, scene);
        }
        w.writeEndElement();
        SceneData current(kCurrentSceneSlot);
        current.data = image;
        writeCurrentData(w, 2, current);
        w.writeEndElement();
        w.writeEndDocument();
        EXPECT_TRUE(file.commit());
        EXPECT_TRUE(setDevice(kDeviceMix));
        return path;
    }

    // The pan dial and the fader as the page draws them for `m`: what they
    // show now must come back when the front panel sets `m` again after
    // `other` moved them.
    void expectPageShows(const Mix& m, const Mix& other)
    {
        // Taken once the page has stopped changing for a while.
        QImage pan, fader;
        int steady = 0;
        ASSERT_TRUE(within(20000, [&] {
            const QImage p = shot(kPan), f = shot(kFader);
            steady = p == pan && f == fader ? steady + 1 : 0;
            pan = p;
            fader = f;
            return steady >= 20;
        }));
        ASSERT_TRUE(setDevice(other));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after a front-panel change";
        ASSERT_TRUE(within(5000, [&] {
            return e2e::differingPixels(pan, shot(kPan)) > 0 && e2e::differingPixels(fader, shot(kFader)) > 0;
        })) << "the page does not follow the front panel";
        ASSERT_TRUE(setDevice(m));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after a front-panel change";
        EXPECT_TRUE(within(5000, [&] {
            return e2e::differingPixels(pan, shot(kPan), 0) == 0 && e2e::differingPixels(fader, shot(kFader), 0) == 0;
        })) << "the page showed something else than the file's mix";
    }

    void expectTheFileWasOpened()
    {
        ASSERT_TRUE(within(60000, [&] { return deviceHolds(kFileMix); }))
            << "the device holds level " << sim->get(ChSendMixBus1Level, 0) << ", pan "
            << static_cast<int32_t>(sim->get(ChSendMixBus1Pan, 0));
        EXPECT_GE(std::stoi("0" + sim->status()["dumps-loaded"]), 1) << "the file's data came as a scene dump";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the file's recall";
        ASSERT_NO_FATAL_FAILURE(expectPageShows(kFileMix, kDeviceMix));
        EXPECT_EQ(quitApplication(), 0);
        EXPECT_EQ(savedSceneNames(), (QStringList{"Verse", "Chorus"})) << settingFile().toStdString();
    }
};

TEST_F(StartSceneEndToEnd, TheFileNamedAtStartReachesTheDeviceAndThePage)
{
    const QString path = writeSceneFile(kFileMix);
    ASSERT_TRUE(deviceHolds(kDeviceMix));
    startApplication({path});
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_NO_FATAL_FAILURE(expectTheFileWasOpened());
}

TEST_F(StartSceneEndToEnd, TheFileWaitsForADevicePluggedInAfterTheStart)
{
    const QString path = writeSceneFile(kFileMix);
    ASSERT_TRUE(sim->ctl("unplug").ok);
    startApplication({path});
    ASSERT_TRUE(waitForWindow()) << "no window";
    // The window says there is no device; the file waits for one.
    ASSERT_TRUE(within(20000, [&] {
        const QImage corner = shot(QRect(4, 29 + 4, 1, 1));
        return !corner.isNull() && corner.pixel(0, 0) == qRgb(17, 17, 17);
    })) << "no cover";
    EXPECT_TRUE(deviceHolds(kDeviceMix));
    ASSERT_TRUE(sim->ctl("plug").ok);
    ASSERT_NO_FATAL_FAILURE(expectTheFileWasOpened());
}

}  // namespace
