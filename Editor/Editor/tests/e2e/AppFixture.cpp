/*
 * Runs the staged application as a separate process against a display and a simulated device that
 * belong to one test. SetUp() brings up both before anything is started, startApplication() points
 * the process at them and at a private home through its environment, and waitForWindow() then
 * records where the window is. The remaining helpers work on files: they read back what the
 * application saved under that home, build a partly linked copy of the application, or write a
 * scene file from the simulator's image.
 */
#include "AppFixture.h"

#include "SceneFile.h"
#include "TestApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace e2e {

namespace {

// Serves both as the window title to search for and as the executable's file name, so the two must
// stay equal.
const QString kTitle = "mixDeck ZQ640";

}  // namespace

void AppFixture::SetUp()
{
    zqtest::ensureApp();
    x = std::make_unique<XSession>();
    ASSERT_TRUE(x->running()) << "Xvfb did not start";
    sim = std::make_unique<devsim::DevSimProcess>();
    ASSERT_TRUE(sim->running());
}

void AppFixture::TearDown()
{
    // Skipped after quitApplication(), which leaves the process ended and its exit code for the
    // test to judge.
    if (app.state() != QProcess::NotRunning) {
        app.terminate();
        if (!app.waitForFinished(15000)) {
            app.kill();
            app.waitForFinished(5000);
        } else {
            // A leak report (on stderr) ends the program with a code of its own.
            EXPECT_EQ(app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1, 0);
        }
    }
    // The device and the display go only after the application has ended, so it can still use them
    // while it closes.
    sim.reset();
    x.reset();
}

void AppFixture::startApplication(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home());
    env.insert("XDG_CONFIG_HOME", home() + "/.config");
    env.insert("XDG_DATA_HOME", home() + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", home());
    // The documents folder too, whatever the runner's is: file dialogs start there.
    env.insert("XDG_DOCUMENTS_DIR", home());
    env.insert("DISPLAY", x->name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    // sim is touched only when deviceSocket is empty, so a test that names a socket may have no
    // simulator object.
    env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(deviceSocket.empty() ? sim->socket() : deviceSocket));
    // Leaks are checked with the test's own settings, with suppressions
    // for Qt's and fontconfig's own allocations. No session
    // bus: none is needed, and libdbus would otherwise launch one on the
    // display (and Qt's bus thread holds its buffers at exit).
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(captureOutput ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    const QString program = qEnvironmentVariable("ZQ640_APP_DIR") + "/" + kTitle;
    // The first entry of wrapper is the program and the rest come before the application's path:
    // {"a", "-b"} runs a -b, then the path, then the arguments.
    if (wrapper.isEmpty())
        app.start(program, arguments);
    else
        app.start(wrapper.first(), wrapper.mid(1) + QStringList{program} + arguments);
    ASSERT_TRUE(app.waitForStarted(10000));
}

// A result of -1 also covers an application that was not running or that crashed.
int AppFixture::quitApplication()
{
    if (app.state() == QProcess::NotRunning)
        return -1;
    app.terminate();
    if (!app.waitForFinished(30000)) {
        app.kill();
        app.waitForFinished(5000);
        return -1;
    }
    return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
}

bool AppFixture::waitForWindow(int ms)
{
    // Each poll overwrites window, so a time-out leaves it empty; onScreen() and shot() rely on
    // the place stored here.
    return within(ms, [&] {
        window = x->findWindow(kTitle);
        return !window.isEmpty();
    });
}

QString AppFixture::settingFile() const
{
    // The configuration and data folders given to the application are dot folders, which the
    // search enters only with QDir::Hidden.
    QDirIterator it(home(), QStringList{"zq640_setting.xml"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QStringList AppFixture::savedSceneNames() const
{
    QFile file(settingFile());
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QXmlStreamReader r(&file);
    // Malformed XML ends the loop, and the names read up to that point are still returned.
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::Invalid)
        if (r.isStartElement() && r.name() == QLatin1String(NS_SceneMemory::ELEMENT_SCENE))
            names << r.attributes().value(NS_SceneMemory::ATTRIBUTE_NAME).toString();
    return names;
}

// qWaitFor keeps this process's Qt events running between checks of the condition.
bool AppFixture::within(int ms, const std::function<bool()>& cond) { return QTest::qWaitFor(cond, ms); }

QString AppFixture::applicationCopy(const QString& folder, const QString& without) const
{
    const QString real = qEnvironmentVariable("ZQ640_APP_DIR");
    // For a folder /t/a the link is /t/lib, so a second copy in /t/b finds it and reuses it.
    const QString libs = QFileInfo(folder).absolutePath() + "/lib";
    if (!QDir().mkpath(folder + "/contents/plugins") ||
        !QFile::copy(real + "/" + kTitle, folder + "/" + kTitle) ||
        !(QFileInfo::exists(libs) || QFile::link(qEnvironmentVariable("ZQ640_STAGE_DIR") + "/lib", libs)))
        return QString();
    // The plugins folder is a real directory in the copy, not a link, so that single entries can
    // be left out of it.
    for (const QString& name : QDir(real + "/contents").entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != "plugins" && !QFile::link(real + "/contents/" + name, folder + "/contents/" + name))
            return QString();
    for (const QString& name : QDir(real + "/contents/plugins").entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != without && !QFile::link(real + "/contents/plugins/" + name, folder + "/contents/plugins/" + name))
            return QString();
    return folder;
}

QString AppFixture::writeKeepSceneFile() const
{
    // The simulator answers in hex text, which is decoded to the raw image here.
    const QByteArray image = QByteArray::fromHex(QByteArray::fromStdString(sim->text("image scene")));
    EXPECT_GT(image.size(), 1000);
    const QString path = home() + "/scenes/keep.ZQ640";
    QDir().mkpath(home() + "/scenes");
    QSaveFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDTD(NS_SceneMemory::DTD_DOCTYPEXJ);
    w.writeStartElement(NS_SceneMemory::ELEMENT_XJFILE);
    w.writeTextElement(NS_SceneMemory::ELEMENT_HEADER, NS_SceneMemory::HEADER_NAME);
    w.writeTextElement(NS_SceneMemory::ELEMENT_VERSION, NS_SceneMemory::VERSION_NUMBER);
    w.writeStartElement(NS_SceneMemory::ELEMENT_SCENEDATA);
    NS_SceneMemory::SceneData scene(NS_SceneMemory::kFirstUserScene);
    scene.name = "Keep";
    scene.data = image;
    NS_SceneMemory::writeScene(w, scene);
    w.writeEndElement();
    NS_SceneMemory::SceneData current(NS_SceneMemory::kCurrentSceneSlot);
    current.data = image;
    NS_SceneMemory::writeCurrentData(w, NS_SceneMemory::kFirstUserScene, current);
    w.writeEndElement();
    w.writeEndDocument();
    // QSaveFile puts the file at its path only on a successful commit, which also reports earlier
    // write errors.
    EXPECT_TRUE(file.commit());
    return path;
}

}  // namespace e2e
