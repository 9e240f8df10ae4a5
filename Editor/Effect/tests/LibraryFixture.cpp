/*
 * Copies the editor libraries from the stage into one temporary folder per process, then loads one
 * for each test and shows its editor in a plain window over a fake parameter memory. The table of
 * builds drives both steps: its names give the files to copy and load, its flags how an editor is
 * set up. SetUp has to find the effect before open can create the editor that shot grabs.
 */
#include "LibraryFixture.h"

#include "EffectAddresses.h"
#include "ItemIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QThread>

namespace hmxtest {

namespace {

// The strip library binds its morph value before the sound and the morph
// names after it.
std::vector<int> stripAddresses()
{
    std::vector<int> a = zqtest::stripAddresses<int>();
    a.insert(a.begin(), FxMorphValue);
    a.push_back(MorphSystemName);
    return a;
}

std::vector<int> reverbAddresses() { return zqtest::reverbAddresses<int>(); }

QTemporaryDir& fxFolder()
{
    static QTemporaryDir dir;
    static bool filled = false;
    if (!filled) {
        filled = true;
        QDir(dir.path()).mkpath("fx");
        // QFile::copy creates no directories, so fx has to exist first. The name RevHall gives
        // libRevHall_ZQ640.so, the same pattern libraryPath builds.
        const QString stage = QString::fromLocal8Bit(qgetenv("ZQ640_STAGE_DIR")) +
                              "/mixDeck ZQ640.app/contents/plugins/fx/";
        for (const Build& b : builds()) {
            const QString file = QString("lib%1_ZQ640.so").arg(b.name);
            QFile::copy(stage + file, dir.path() + "/fx/" + file);
        }
    }
    return dir;
}

}  // namespace

const std::vector<Build>& builds()
{
    // Built on first use, so callers do not depend on the initialisation order of other static
    // objects.
    static const std::vector<Build> all = {
        {"ChannelStrip",
         true,
         -1,
         {Ostrel::FUID(Ostrel::kChannelStripMonoComponentId), Ostrel::FUID(Ostrel::kChannelStripStereoComponentId)},
         stripAddresses()},
        {"RevHall", false, 0, {Ostrel::FUID(Ostrel::kRevHallComponentId)}, reverbAddresses()},
        {"RevRoom", false, 1, {Ostrel::FUID(Ostrel::kRevRoomComponentId)}, reverbAddresses()},
        {"RevPlate", false, 2, {Ostrel::FUID(Ostrel::kRevPlateComponentId)}, reverbAddresses()},
    };
    return all;
}

QString libraryPath(const Build& build)
{
    return fxFolder().path() + QString("/fx/lib%1_ZQ640.so").arg(build.name);
}

// Tests cond before the clock, so a condition met during the last round still counts, even past
// the timeout.
bool settle(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// With ms at 0 the loop body never runs and no event is delivered.
void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

std::string buildName(const ::testing::TestParamInfo<Build>& info) { return info.param.name; }

void LibraryTest::SetUp()
{
    ensureApp();
    // The library stays loaded when this local loader goes out of scope, so root and effect remain
    // valid for the test.
    QPluginLoader loader(libraryPath(GetParam()));
    root = loader.instance();
    ASSERT_NE(root, nullptr) << loader.errorString().toStdString();
    effect = qobject_cast<IZQEffect*>(root);
    ASSERT_NE(effect, nullptr);
    window = std::make_unique<QWidget>();
    window->resize(700, 500);
}

void LibraryTest::TearDown()
{
    window.reset();
    spin(10);
}

QWidget* LibraryTest::open(int ch)
{
    editor = effect->create(window.get(), kZQEffectCheck);
    if (!editor)
        return nullptr;
    // Memory and stereo mode are set before the channel, as in ChannelStripPresetTest.
    effect->setMemAPI(&mem);
    if (GetParam().channelStrip)
        effect->setStereo(false);
    effect->setCh(ch);
    editor->show();
    return editor;
}

QImage LibraryTest::shot()
{
    // Lets posted changes reach the editor before the grab; the fixed format makes shots
    // comparable.
    spin(40);
    return editor ? editor->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

}  // namespace hmxtest
