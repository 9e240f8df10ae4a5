// The mixer started without its parameter-memory library (a broken install:
// the bundle moved out of its plug-in folder) after it had stored the user's
// scenes: it says so in a window, and however it is quit (its window closed,
// or SIGTERM) it leaves the settings file and its preferences byte for byte
// as they were. With the library back, the scenes are there.
#include "BoxFixture.h"
#include "TopLevels.h"
#include "TrafficBudget.h"

#include "SceneFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <string>

namespace {

using namespace NS_SceneMemory;

const QString kTitle = "mixDeck ZQ640";
const QString kNoLibrary = "The parameter memory library (MemAPI_ZQ640) could not be loaded.";

class FailedStartEndToEnd : public e2e::BoxFixture {
protected:
    // The text of the message box beside the mixer's window, as Ctrl+C
    // copies it; empty when no box came.
    QString messageText()
    {
        QString text;
        within(30000, [&] {
            QRect box;
            for (const manualtest::TopLevel& t : manualtest::topLevels(x->name()))
                if (t.title == kTitle && (box.isNull() || t.rect.width() * t.rect.height() < box.width() * box.height()))
                    box = t.rect;
            return manualtest::countTitled(x->name(), kTitle) == 2 && copyText(kTitle, box.size(), text);
        });
        return text;
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
};

TEST_F(FailedStartEndToEnd, WithoutItsLibraryTheMixerSaysSoAndKeepsTheScenes)
{
    // The mixer stores the scene "Keep" in its settings file.
    startApplication({writeKeepSceneFile()});
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_TRUE(within(60000, [&] { return std::stoi("0" + sim->status()["dumps-loaded"]) >= 1; }))
        << "the scene file was not opened";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    ASSERT_EQ(quitApplication(), 0);
    ASSERT_EQ(savedSceneNames(), QStringList{"Keep"});
    const QString settings = settingFile();
    const QString prefs = home() + "/.config/Korvane/mixDeck ZQ640.conf";
    const QByteArray settingsBefore = bytesOf(settings), prefsBefore = bytesOf(prefs);
    ASSERT_TRUE(prefsBefore.contains("x=")) << prefsBefore.toStdString();

    const QString real = qEnvironmentVariable("ZQ640_APP_DIR");
    // A copy of the staged application whose plug-in folder lacks the library.
    const QString broken = applicationCopy(home() + "/broken", "MemAPI_ZQ640.bundle");
    ASSERT_FALSE(broken.isEmpty());
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "quit by SIGTERM" : "quit by closing its windows");
        qputenv("ZQ640_APP_DIR", broken.toLocal8Bit());
        startApplication();
        qputenv("ZQ640_APP_DIR", real.toLocal8Bit());
        ASSERT_TRUE(waitForWindow()) << "no window";
        const QString said = messageText();
        EXPECT_TRUE(said.contains(kNoLibrary)) << "the window says: " << said.toStdString();
        int code = -1;
        if (bySignal) {
            code = quitApplication();
        } else {
            EXPECT_GE(x->closeWindows(), 1);
            if (app.waitForFinished(30000)) {
                code = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
            } else {
                ADD_FAILURE() << "the mixer did not quit when its windows were closed; killed";
                app.kill();
                app.waitForFinished(5000);
            }
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(bytesOf(settings), settingsBefore) << "the settings file was written over";
        EXPECT_EQ(bytesOf(prefs), prefsBefore) << "the preferences were written over";
        EXPECT_EQ(QDir(QFileInfo(settings).path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"zq640_setting.xml"});
    }

    // The library back: the scene is the mixer's again, and it keeps it.
    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_EQ(quitApplication(), 0);
    EXPECT_EQ(savedSceneNames(), QStringList{"Keep"});
}

}  // namespace
