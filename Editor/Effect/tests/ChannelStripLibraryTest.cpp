// What only the channel-strip library does: stereo and mono, the
// set-default gesture, the wheel and the meters.
#include "LibraryFixture.h"

#include "ItemIds.h"
#include "StripLabelCheck.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

namespace hmxtest {
namespace {

// The compressor's drive dial.
const QPoint kDrive(202, 191);

// Drives the opened editor with mouse and wheel events sent straight to it, then judges the result
// by the memory's recorded calls or by the pixels of a screenshot.
class ChannelStripLibraryTest : public LibraryTest {
protected:
    void press(const QPoint& at, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent down(QEvent::MouseButtonPress, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         modifiers);
        QCoreApplication::sendEvent(editor, &down);
        // On release the button itself is named but no longer counts among those held, hence
        // NoButton for the state.
        QMouseEvent up(QEvent::MouseButtonRelease, at, editor->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       modifiers);
        QCoreApplication::sendEvent(editor, &up);
    }
    void wheel(const QPoint& at, QPoint delta)
    {
        // The pointer is moved to the spot and events are run before the wheel event, so that the
        // editor can take in the new position first.
        QCursor::setPos(editor->mapToGlobal(at));
        spin(80);
        QWheelEvent event(QPointF(at), QPointF(editor->mapToGlobal(at)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor, &event);
    }
    std::vector<zqtest::MemCall> writesOf(uint16_t address)
    {
        std::vector<zqtest::MemCall> out;
        for (const zqtest::MemCall& c : mem.writes())
            if (c.prmId == address)
                out.push_back(c);
        return out;
    }
    // The pixels of a column band of the editor.
    QImage band(const QImage& image, int left, int right) { return image.copy(left, 59, right - left, 72); }
};

TEST_P(ChannelStripLibraryTest, TheIdFollowsStereoAndMono)
{
    // The second id of the build belongs to stereo, the first to mono.
    const Build& b = GetParam();
    ASSERT_NE(open(0), nullptr);
    effect->setStereo(true);
    EXPECT_EQ(effect->uid(), b.uids[1]);
    effect->setStereo(false);
    EXPECT_EQ(effect->uid(), b.uids[0]);
}

TEST_P(ChannelStripLibraryTest, ControlClickSendsTheDeviceDefaultOfTheChannel)
{
    // The default of 37 differs from the current value 80 and from both ends of the range, so a
    // write of 37 can only be the default.
    mem.setSpec(FxCompDrive, {0, 100, 37, false});
    ASSERT_NE(open(2), nullptr);
    mem.preset(FxCompDrive, 2, 80);
    // Forgets the calls made while opening, leaving those of the click.
    mem.clearCalls();
    press(kDrive, Qt::ControlModifier);
    const auto writes = writesOf(FxCompDrive);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].channel, 2);
    EXPECT_EQ(writes[0].value, 37u);
    EXPECT_TRUE(writes[0].send);
    // The value alone could come from a copy in the editor; the log must show that the memory was
    // asked for the default on channel 2.
    bool askedDefault = false;
    for (const zqtest::MemCall& c : mem.calls())
        askedDefault |= c.op == "GetPrmDef" && c.prmId == FxCompDrive && c.channel == 2;
    EXPECT_TRUE(askedDefault);
}

TEST_P(ChannelStripLibraryTest, APlainClickOnADialSendsNoDefault)
{
    mem.setSpec(FxCompDrive, {0, 100, 37, false});
    ASSERT_NE(open(2), nullptr);
    mem.clearCalls();
    press(kDrive, Qt::NoModifier);
    // A plain click may write other values; only the default is ruled out.
    for (const zqtest::MemCall& c : writesOf(FxCompDrive))
        EXPECT_NE(c.value, 37u);
}

TEST_P(ChannelStripLibraryTest, WheelStepsBelowOneNotchChangeNothing)
{
    mem.setSpec(FxCompDrive, {0, 100, 0, false});
    mem.preset(FxCompDrive, 0, 50);
    ASSERT_NE(open(0), nullptr);
    mem.clearCalls();
    // Qt counts 120 for one wheel notch, so 119 falls just short and 240 is two notches.
    wheel(kDrive, QPoint(0, 119));
    EXPECT_TRUE(writesOf(FxCompDrive).empty());
    wheel(kDrive, QPoint(0, 240));
    EXPECT_FALSE(writesOf(FxCompDrive).empty()) << "two notches move the dial";
}

TEST_P(ChannelStripLibraryTest, TheLevelMeterMovesBetweenStereoAndMonoColumns)
{
    ASSERT_NE(open(0), nullptr);
    // Entries 64, 80 and 82 carry the same level, as 0x1FFF is 8191; the rest stay silent.
    std::vector<unsigned int> loud(96, 0);
    loud[64] = 0x1FFF;
    loud[80] = 8191;
    loud[82] = 8191;
    for (bool stereo : {true, false}) {
        effect->setStereo(stereo);
        std::vector<unsigned int> quiet(96, 0);
        // A silent block and some time let the meter fall back, so that the picture taken next is
        // a resting one in the current mode.
        mem.pushMeter(quiet);
        spin(400);
        const QImage before = shot();
        mem.pushMeter(loud);
        // The five pixel column compared starts at 504 in stereo and at 512 in mono.
        const int left = stereo ? 504 : 512;
        EXPECT_TRUE(settle([&] {
            // Sent again at each check, so that the level is fresh whenever the picture is taken.
            mem.pushMeter(loud);
            return band(shot(), left, left + 5) != band(before, left, left + 5);
        })) << (stereo ? "stereo" : "mono");
    }
}

TEST_P(ChannelStripLibraryTest, AMeterBlockTooShortIsIgnored)
{
    ASSERT_NE(open(7), nullptr);
    effect->setStereo(true);
    const QImage before = shot();
    std::vector<unsigned int> shortBlock(80, 8191);  // no level pair for unit 6
    mem.pushMeter(shortBlock);
    spin(200);
    // Columns 504 to 517 cover the places of both the stereo and the mono meter.
    EXPECT_EQ(band(shot(), 504, 518), band(before, 504, 518));
}

TEST_P(ChannelStripLibraryTest, StereoAndMonoUseTheirBackgrounds)
{
    ASSERT_NE(open(0), nullptr);
    effect->setStereo(true);
    const QImage stereo = shot();
    effect->setStereo(false);
    const QImage mono = shot();
    EXPECT_NE(stereo, mono);
    const QString dir = QString::fromLocal8Bit(qgetenv("HMX_ARTIFACTS"));
    // The pictures are for looking at; the result of save is not checked, so a failed write does
    // not fail the test.
    stereo.save(dir + "/ChannelStrip-stereo.png");
    mono.save(dir + "/ChannelStrip-mono.png");
}

// The mixer's strip editor shows the same labels as the plug-in's: each
// control's name in its place, and after each value what the generated
// background holds there (its unit, which the plug-in editor's test checks
// against the parameter table); stereo and mono.
TEST_P(ChannelStripLibraryTest, EveryControlIsNamedAndEveryValueCarriesItsUnit)
{
    ASSERT_NE(open(0), nullptr);
    for (const bool stereo : {true, false}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        effect->setStereo(stereo);
        // Both pictures get the same format without alpha, so the comparison below depends on
        // colour alone.
        const QImage image = shot().convertToFormat(QImage::Format_RGB32);
        const QImage art = QImage(QString(FBCS_RESOURCES) + (stereo ? "/fbcs_bak.png" : "/MONO_fbcs_bak.png"))
                               .convertToFormat(QImage::Format_RGB32);
        // Makes sure the pixel reads below stay within the picture's width.
        ASSERT_GE(image.width(), 560);
        ASSERT_EQ(art.size(), QSize(560, 315));
        const auto missing = striplabels::MissingLabels(
            [&](int x, int y) {
                const QRgb p = image.pixel(x, y);
                // The label check gets a brightness from 0 to 255, the mean of the three colour
                // parts.
                return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            },
            false);
        for (const std::string& m : missing)
            ADD_FAILURE() << m;
        // The units are part of the background, so each unit box must match it exactly; a value or
        // label painted over it would differ.
        for (const StripPlaces::Dial& d : striplabels::Dials()) {
            const StripPlaces::Box u = StripPlaces::UnitBox(d);
            const QRect r(u.x, u.y, u.w, u.h);
            EXPECT_EQ(image.copy(r), art.copy(r)) << "the unit after parameter " << d.tag;
        }
    }
}

// Only the first build is the channel strip; the reverbs have none of these controls.
INSTANTIATE_TEST_SUITE_P(Builds, ChannelStripLibraryTest, ::testing::Values(builds()[0]), buildName);

}  // namespace
}  // namespace hmxtest
