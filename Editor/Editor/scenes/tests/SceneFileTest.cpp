// Scene files: the base64 and number codec, a round trip of 20 scenes and
// the live state, the save and open dialogs, status blocks refitted, and
// damaged or hostile files, which never reach outside the 22 slots and,
// when they end in an error, leave the scenes as they were.
#include "SceneTestSupport.h"

#include "MySettings.h"
#include "SceneCodec.h"
#include "SceneFile.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using zqtest::FileDialogWatcher;
using zqtest::MessageBoxWatcher;
using zqtest::SceneMem;
using zqtest::SceneTest;
using NS_SceneMemory::SceneData;
using NS_SceneMemory::SceneList;

// Takes ints, so values above 127 such as 0xFF can be listed directly. The cast keeps the low
// byte, and a zero byte is appended like the rest.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Each row gives a text, a limit on the bytes decoded, and the result. A limit of -1 means no
// limit, while 0 already stops before the first byte: "QUJDRA" holds "ABCD", gives "AB" at limit 2
// and nothing at 0.
TEST(SceneCodecTest, Base64SkipsEveryForeignCharacter)
{
    const struct {
        const char* text;
        int limit;
        // A QByteArray rather than a C string, because one expected result begins with a zero
        // byte. A literal would end there, so that row is built with bytesOf().
        QByteArray bytes;
    } cases[] = {
        {"", -1, ""},
        {"QQ==", -1, "A"},
        {"QUI=", -1, "AB"},
        {"QUJD", -1, "ABC"},
        {"QU\nJD\r\n", -1, "ABC"},
        {" Q U\tJ D ", -1, "ABC"},
        {"QU*J-D", -1, "ABC"},
        {"QUJD=RA==", -1, "ABCD"},  // padding inside is skipped as well
        {"Q", -1, ""},              // one character holds no byte
        {"/+8=", -1, bytesOf({0xFF, 0xEF})},
        {"AAEC/w", -1, bytesOf({0x00, 0x01, 0x02, 0xFF})},
        {"QUJDRA", 2, "AB"},
        {"QUJDRA", 0, ""},
        {"\xc3\xa4QUJD", -1, "ABC"},  // non-ASCII
    };
    // fromUtf8 turns the two bytes C3 A4 into one character above 127, so the last row checks that
    // the decoder copes with characters outside its alphabet's range.
    for (const auto& c : cases)
        EXPECT_EQ(NS_SceneCodec::decodeBase64(QString::fromUtf8(c.text), c.limit), c.bytes) << c.text;

    // Holds every byte value once, so both zero bytes and bytes with the high bit set pass through
    // the codec.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    // Base64 works in groups of three bytes. Lengths 0 to 3, 255 and 256 cover complete groups as
    // well as tails of one and two bytes.
    for (int n : {0, 1, 2, 3, 255, 256}) {
        const QString text = NS_SceneCodec::encodeBase64(all.left(n));
        EXPECT_FALSE(text.contains('\n'));
        EXPECT_EQ(NS_SceneCodec::decodeBase64(text), all.left(n)) << n;
    }
}

// A number must fill the whole text apart from surrounding blanks, so "1x" and "1.5" give 0
// instead of 1. One above the int maximum, 2147483648, also gives 0 and does not wrap to a
// negative value.
TEST(SceneCodecTest, NumbersThatAreNotNumbersCountAsZero)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"-3", -3}, {" 7 ", 7}, {"", 0}, {"x", 0}, {"1x", 0}, {"1.5", 0},
                 {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999", 0}};
    for (const auto& c : cases) {
        // QStringRef only points into the string, so the text needs a named variable that outlives
        // the call.
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(NS_SceneCodec::readNumber(QStringRef(&text)), c.value) << c.text;
    }
}

// The target is fixed: 120 mute bytes, stored as 4 mixes of 30 channels, and 28 strip bytes.
// Places the file's counts do not cover become 1. Places they cover, but for which the text is too
// short, become 0.
TEST(SceneCodecTest, StatusBlocksAreRefittedToThisApplicationsSizes)
{
    auto text = [](const QByteArray& b) { return NS_SceneCodec::encodeBase64(b); };
    // The values 100 to 115 are all different and never equal the fillers 0 and 1, so each byte in
    // the result shows where it came from.
    QByteArray sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append(static_cast<char>(100 + i));

    // 8 channels of 2 mixes: bytes 0..7 and 30..37 from the file, others 1.
    const QString mute = text(sixteen);
    // With 8 channels a mix, file byte 8 is the first channel of mix 2. In the target that mix
    // starts at index 30, so value 108 moves from 8 to 30. Mixes 3 and 4 are not in the file and
    // are filled with 1.
    const QByteArray block = NS_SceneCodec::muteStatusBlock(8, 2, QStringRef(&mute));
    ASSERT_EQ(block.size(), 120);
    for (int i = 0; i < 120; ++i) {
        const int expected = i < 8 ? 100 + i : (i >= 30 && i < 38) ? 108 + (i - 30) : 1;
        EXPECT_EQ(static_cast<unsigned char>(block[i]), expected) << i;
    }
    // The exact size: cut or padded with 0.
    const QString shortText = text(QByteArray(10, 5));
    // 30 x 4 is already the target layout, so nothing moves. The 10 bytes stay in front and the
    // 110 missing ones become 0, not 1, because the counts claim them.
    EXPECT_EQ(NS_SceneCodec::muteStatusBlock(30, 4, QStringRef(&shortText)), QByteArray(10, 5) + QByteArray(110, 0));
    EXPECT_EQ(NS_SceneCodec::muteStatusBlock(120, 1, QStringRef(&shortText)).size(), 120);

    QByteArray thirtyTwo;
    for (int i = 0; i < 32; ++i)
        thirtyTwo.append(static_cast<char>(i + 1));
    const QString strips = text(thirtyTwo);
    // The file has 32 strips and the target 28, so the last four are dropped.
    EXPECT_EQ(NS_SceneCodec::stripStatusBlock(32, QStringRef(&strips)), thirtyTwo.left(28));
    const QString four = text(bytesOf({9, 9, 9, 9}));
    // Shows three zones: 4 bytes from the text, 6 zeros for strips the count of 10 claims but the
    // text lacks, and 18 ones for strips beyond the count. Together they make 28.
    EXPECT_EQ(NS_SceneCodec::stripStatusBlock(10, QStringRef(&four)),
              bytesOf({9, 9, 9, 9}) + QByteArray(6, 0) + QByteArray(18, 1));

    // No block: a count of 0 or below, or no text.
    const QString empty;
    EXPECT_TRUE(NS_SceneCodec::muteStatusBlock(0, 4, QStringRef(&mute)).isEmpty());
    // The product of -30 and -4 is 120, the same as for a valid layout, so looking at the product
    // alone would let this through. Each count has to be positive.
    EXPECT_TRUE(NS_SceneCodec::muteStatusBlock(-30, -4, QStringRef(&mute)).isEmpty());
    EXPECT_TRUE(NS_SceneCodec::muteStatusBlock(30, 4, QStringRef(&empty)).isEmpty());
    EXPECT_TRUE(NS_SceneCodec::stripStatusBlock(-28, QStringRef(&strips)).isEmpty());
    // Huge counts read only what the text holds.
    const QByteArray huge = NS_SceneCodec::muteStatusBlock(2000000000, 2000000000, QStringRef(&mute));
    ASSERT_EQ(huge.size(), 120);
    // The 16 bytes of text belong to the start of mix 1, whose claimed length reaches far past the
    // 30 channels kept.
    EXPECT_EQ(huge.left(16), sixteen.left(16));
    EXPECT_EQ(huge.at(30), 0) << "mix 2 starts far beyond the text";
}

// A scene file around `sceneData`, with `tail` after "SceneData".
QByteArray fileWith(const QString& sceneData, const QString& tail = QString())
{
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ZQ640>\n<ZQ640File><Header>ZQ640 File</Header>"
            "<Version>1.1.0</Version><SceneData>" +
            sceneData + "</SceneData>" + tail + "</ZQ640File>\n")
        .toUtf8();
}

// One "Scene" with all three status children.
QString sceneXml(const QString& attributes, const QByteArray& data)
{
    return "<Scene " + attributes + ">" + NS_SceneCodec::encodeBase64(data) +
           "<MuteStatus ChSz=\"30\" OutChSz=\"4\">" + NS_SceneCodec::encodeBase64(QByteArray(120, 2)) +
           "</MuteStatus><FxInsPosStatus ChSz=\"28\">" + NS_SceneCodec::encodeBase64(QByteArray(28, 1)) +
           "</FxInsPosStatus><ChFxTypeStatus ChSz=\"28\">" + NS_SceneCodec::encodeBase64(QByteArray(28, 0)) +
           "</ChFxTypeStatus></Scene>";
}

NS_SceneMemory::ReadResult readBytes(const QByteArray& bytes, bool forImport, SceneList& scenes)
{
    // setData() has no effect on an open QBuffer, so the bytes go in before open().
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return NS_SceneMemory::readSceneFile(&buffer, forImport, scenes);
}

// Scene 4 uses counts and sizes that differ from the target on purpose. Its cvtSz of 999
// contradicts the 8 characters of text, and the read still succeeds with the length given by sz.
TEST(SceneFileReaderTest, ReadsAttributesTextAndStatusOfAScene)
{
    const QByteArray file = fileWith(
        "<Scene No=\"4\" name=\"Keys &amp; Bass\" sz=\"10\" cvtSz=\"999\" IO=\"3\" DoDevazPatch=\"0\" ExtFX=\"-7\">"
        "QUJD\n RA==<MuteStatus ChSz=\"8\" OutChSz=\"2\">" +
            NS_SceneCodec::encodeBase64(QByteArray(16, 4)) +
            "</MuteStatus><FxInsPosStatus ChSz=\"32\">" + NS_SceneCodec::encodeBase64(QByteArray(32, 1)) +
            "</FxInsPosStatus><ChFxTypeStatus ChSz=\"0\"></ChFxTypeStatus></Scene>"
            "<Scene No=\"6\" sz=\"3\">QUJD<MuteStatus/><FxInsPosStatus/><ChFxTypeStatus/></Scene>",
        "<CurrentScene>6</CurrentScene>");
    // The reader fills slots of an existing list, addressed by the scene's No attribute, so the
    // list has to be complete before the call.
    SceneList scenes = NS_SceneMemory::emptySceneList();
    const NS_SceneMemory::ReadResult read = readBytes(file, false, scenes);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.hasCurrentScene);
    EXPECT_EQ(read.currentScene, 6);
    EXPECT_FALSE(read.hasCurrentData);

    const SceneData& s = scenes[4];
    EXPECT_EQ(s.number, 4);
    EXPECT_EQ(s.name, "Keys & Bass");
    // sz decides the length: "QUJD" and "RA==" decode to 4 bytes across the line break, and 6
    // zeros fill up to 10.
    EXPECT_EQ(s.data, QByteArray("ABCD") + QByteArray(6, 0)) << "sz 10 from 4 decoded bytes";
    EXPECT_EQ(s.io, 3);
    EXPECT_EQ(s.doDevazPatch, 0);
    EXPECT_EQ(s.extFx, -7);
    // The counts stored are those of the refitted block, not the 8 and 2 from the file, so counts
    // and block stay in step when the scene is written again.
    EXPECT_EQ(s.muteChCount, 30);
    EXPECT_EQ(s.muteMixCount, 4);
    // Mix 2 starts at 30 and takes its 8 bytes from the file. Byte 8 is channel 9 of mix 1, which
    // an 8-channel file does not have, and so gets the filler 1.
    EXPECT_EQ(s.muteStatus.mid(30, 8), QByteArray(8, 4));
    EXPECT_EQ(s.muteStatus.at(8), 1);
    EXPECT_EQ(s.fxInsPosStatus, QByteArray(28, 1));
    EXPECT_EQ(s.fxInsPosCount, 28);
    // A count of 0 means no block at all, not a block of 28 fillers.
    EXPECT_TRUE(s.chFxTypeStatus.isEmpty());
    EXPECT_EQ(s.chFxTypeCount, 0);

    const SceneData& t = scenes[6];
    EXPECT_EQ(t.name, "") << "no name attribute";
    // -1 marks a missing attribute and keeps it apart from an explicit 0, which scene 4 has for
    // DoDevazPatch.
    EXPECT_EQ(t.io, -1) << "absent";
    EXPECT_EQ(t.data, "ABC");
    EXPECT_TRUE(t.muteStatus.isEmpty());
}

TEST(SceneFileReaderTest, AChildlessSceneDoesNotSwallowWhatFollows)
{
    // Scene 1 ends without status children. A reader that simply went on to the next start tag
    // would take scene 2 as a status block and lose it.
    const QByteArray file = fileWith("<Scene No=\"1\" name=\"bare\" sz=\"3\">QUJD</Scene>" +
                                         sceneXml("No=\"2\" name=\"full\" sz=\"3\"", "XYZ"),
                                     "<CurrentScene>2</CurrentScene>");
    SceneList scenes = NS_SceneMemory::emptySceneList();
    const NS_SceneMemory::ReadResult read = readBytes(file, false, scenes);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(scenes[1].data, "ABC");
    EXPECT_TRUE(scenes[1].muteStatus.isEmpty());
    EXPECT_EQ(scenes[2].name, "full");
    EXPECT_EQ(scenes[2].muteStatus, QByteArray(120, 2));
    EXPECT_EQ(read.currentScene, 2);

    // Children are taken by place: a stranger first takes the mute status's.
    const QByteArray shifted = fileWith(
        "<Scene No=\"3\" sz=\"1\">QQ==<Note/><FxInsPosStatus ChSz=\"28\">" +
        NS_SceneCodec::encodeBase64(QByteArray(28, 1)) + "</FxInsPosStatus></Scene>");
    SceneList other = NS_SceneMemory::emptySceneList();
    ASSERT_TRUE(readBytes(shifted, false, other).ok);
    EXPECT_TRUE(other[3].muteStatus.isEmpty());
    // The second place is still read as the insert positions, and the missing third child is no
    // error.
    EXPECT_EQ(other[3].fxInsPosStatus, QByteArray(28, 1));
}

// The writer puts out counts and blocks as the scene holds them, without refitting: a 2 x 1 block
// stays 2 x 1. An absent attribute is left out for a scene, whereas the current data has all three
// set to 0.
TEST(SceneFileWriterTest, WritesASceneAndTheCurrentDataExactly)
{
    SceneData scene(4);
    scene.name = "Keys & Bass";
    scene.data = "ABCD";
    scene.io = 3;
    scene.extFx = -7;  // DoDevazPatch absent
    scene.muteChCount = 2;
    scene.muteMixCount = 1;
    scene.muteStatus = bytesOf({1, 0});
    scene.fxInsPosCount = 1;
    scene.fxInsPosStatus = bytesOf({1});
    SceneData live(NS_SceneMemory::kCurrentSceneSlot);
    live.data = "Z";
    live.io = 5;  // the current data always says 0

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    NS_SceneMemory::writeScene(writer, scene);
    NS_SceneMemory::writeScene(writer, SceneData(5));  // empty: not written
    NS_SceneMemory::writeCurrentData(writer, 4, live);
    // sz counts the bytes and cvtSz the base64 characters with padding: 4 bytes give 8 characters,
    // 1 byte gives 4. Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(QString::fromUtf8(buffer.data()).toStdString(),
              "<Scene No=\"4\" name=\"Keys &amp; Bass\" sz=\"4\" cvtSz=\"8\" IO=\"3\" ExtFX=\"-7\">QUJDRA=="
              "<MuteStatus ChSz=\"2\" OutChSz=\"1\">AQA=</MuteStatus>"
              "<FxInsPosStatus ChSz=\"1\">AQ==</FxInsPosStatus>"
              "<ChFxTypeStatus ChSz=\"0\"></ChFxTypeStatus></Scene>"
              "<CurrentScene>4</CurrentScene>"
              "<CurrentData sz=\"1\" cvtSz=\"4\" IO=\"0\" DoDevazPatch=\"0\" ExtFX=\"0\">Wg=="
              "<MuteStatus ChSz=\"0\" OutChSz=\"0\"></MuteStatus>"
              "<FxInsPosStatus ChSz=\"0\"></FxInsPosStatus>"
              "<ChFxTypeStatus ChSz=\"0\"></ChFxTypeStatus></CurrentData>");
}

TEST_F(SceneTest, TwentyScenesAndTheLiveStateRoundTripExactly)
{
    // These names need escaping in an attribute, lie outside ASCII, are empty, or contain a tab.
    // XML turns a raw tab in an attribute value into a space, so it survives only as a character
    // reference.
    const QString names[] = {"<&\"'>", QString::fromUtf8("D\xc3\xbcsseldorf \xe2\x99\xaa"), "", "tab\there",
                             "Scene 5"};
    for (int n = 1; n <= 20; ++n) {
        // store() receives just a number and a name. The content comes from the live state, so
        // status and image must be set before each call.
        setStatus(n);
        mem.image = SceneMem::makeImage(n, 50 + n * 13);
        ASSERT_TRUE(scenes->store(n, n <= 5 ? names[n - 1] : QString("Scene %1").arg(n)));
    }
    // The live state is changed after the last store, so the current data cannot be mistaken for
    // scene 20.
    setStatus(99);
    mem.image = SceneMem::makeImage(99, 5354);
    scenes->currentSceneNumber = 12;
    // Kept aside for comparison with what the second document reads.
    const QByteArray live = mem.image, liveMutes = mutes(), livePos = insPos(), liveTypes = fxTypes();

    QTemporaryDir dir;
    const QString path = dir.filePath("all.ZQ640");
    QString error;
    ASSERT_TRUE(scenes->writeSceneFile(path, &error)) << error.toStdString();
    const QString text = QString::fromUtf8(zqtest::readFile(path));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ZQ640>\n<ZQ640File>"))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("<Header>ZQ640 File</Header>"));
    EXPECT_TRUE(text.contains("<Version>1.1.0</Version>"));
    EXPECT_TRUE(text.contains("<CurrentScene>12</CurrentScene>"));
    EXPECT_TRUE(text.contains("IO=\"0\" DoDevazPatch=\"0\" ExtFX=\"0\"")) << "the current data's";

    // Another document reads it back.
    SceneMem other;
    // The document holds a pointer to this memory, so the memory is declared first and destroyed
    // last.
    SetupData otherDoc(nullptr, static_cast<IZQMemAPI*>(&other));
    SceneMemory* copy = otherDoc.sceneMemory();
    ASSERT_TRUE(copy->openSceneFile(nullptr, path, false));
    for (int n = 1; n <= 20; ++n) {
        const SceneData& a = scenes->scene(n);
        const SceneData& b = copy->scene(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(b.number, n);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.data, a.data);
        EXPECT_EQ(b.io, a.io);
        EXPECT_EQ(b.doDevazPatch, a.doDevazPatch);
        EXPECT_EQ(b.extFx, a.extFx);
        EXPECT_EQ(b.muteStatus, a.muteStatus);
        EXPECT_EQ(b.fxInsPosStatus, a.fxInsPosStatus);
        EXPECT_EQ(b.chFxTypeStatus, a.chFxTypeStatus);
        EXPECT_EQ(b.muteChCount, 30);
        EXPECT_EQ(b.muteMixCount, 4);
    }
    // Slot 21 takes the current data. The file gives that element no name, so the fixed one comes
    // from the reading side.
    const SceneData& current = copy->scene(21);
    EXPECT_EQ(current.name, "Current Scene");
    EXPECT_EQ(current.data, live);
    EXPECT_EQ(current.muteStatus, liveMutes);
    EXPECT_EQ(current.fxInsPosStatus, livePos);
    EXPECT_EQ(current.chFxTypeStatus, liveTypes);
    EXPECT_EQ(current.io, 0);
    EXPECT_EQ(current.doDevazPatch, 0);
    // The three flags are 0 whatever the live state had, because the writer always puts 0 there.
    EXPECT_EQ(current.extFx, 0);
    EXPECT_EQ(copy->currentSceneNumber, 12);
    EXPECT_EQ(copy->currentFileName, "all.ZQ640");
    ASSERT_EQ(other.recalls.size(), 1u) << "the current data is recalled";
    EXPECT_EQ(other.recalls[0].image, live);
    EXPECT_EQ(copy->getSceneName(0), "Initial Data");
    EXPECT_FALSE(copy->isDirty());

    // What it read, it writes the same way (the live state is the other
    // document's own).
    const QString again = dir.filePath("again.ZQ640");
    ASSERT_TRUE(copy->writeSceneFile(again, nullptr));
    const QByteArray first = zqtest::readFile(path), second = zqtest::readFile(again);
    // Only the part before the current scene can be compared. What follows describes the live
    // state, which belongs to each document's own memory.
    EXPECT_EQ(second.left(second.indexOf("<CurrentScene>")), first.left(first.indexOf("<CurrentScene>")));
}

TEST_F(SceneTest, AFileWithoutScenesHasEmptyStatusElementsWithBothTags)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.ZQ640");
    ASSERT_TRUE(scenes->store(2, "only"));
    // With no live image to be had, saving still succeeds. The stored scenes are written and both
    // elements for the current state are left out.
    mem.failTake = true;
    ASSERT_TRUE(scenes->writeSceneFile(path, nullptr));
    const QString text = QString::fromUtf8(zqtest::readFile(path));
    EXPECT_FALSE(text.contains("CurrentScene")) << "no live image, no current data";
    EXPECT_FALSE(text.contains("CurrentData"));

    // Slot 2 came from a file without status.
    mem.failTake = false;
    zqtest::writeFile(path, fileWith("<Scene No=\"2\" name=\"bare\" sz=\"3\">QUJD<MuteStatus/>"
                                     "<FxInsPosStatus/><ChFxTypeStatus/></Scene>"));
    ASSERT_TRUE(scenes->openSceneFile(nullptr, path, false));
    ASSERT_TRUE(scenes->writeSceneFile(path, nullptr));
    const QString written = QString::fromUtf8(zqtest::readFile(path));
    // Status missing in the file stays missing: the slot is written back with counts of 0 instead
    // of a default 30 x 4 block.
    EXPECT_TRUE(written.contains("<MuteStatus ChSz=\"0\" OutChSz=\"0\"></MuteStatus>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<FxInsPosStatus ChSz=\"0\"></FxInsPosStatus>"));
}

// Gives every test its own temporary folder and makes it the working folder through the settings,
// which is where the dialogs start.
class SceneFileDialogTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        MySettings().setValue(NS_MySettings::KEY_WORKING_FOLDER, dir.path());
    }
    void TearDown() override
    {
        // The folder is deleted with the fixture, so the setting that points to it must not
        // outlast the test.
        MySettings().remove(NS_MySettings::KEY_WORKING_FOLDER);
        SceneTest::TearDown();
    }
    // Builds the full path of a file in the temporary folder, as the dialog would return it.
    QString at(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

// A suffix in another case is replaced, not extended: "set.zq640" becomes "set.ZQ640", while
// "plain" gets the suffix added. Checking that the lower-case name does not exist needs a
// case-sensitive file system.
TEST_F(SceneFileDialogTest, SavingAddsTheUpperCaseSuffixOnce)
{
    ASSERT_TRUE(scenes->store(1, "A"));
    mem.changed = true;
    {
        FileDialogWatcher files({at("set.zq640")});
        ASSERT_TRUE(scenes->save(nullptr, QString()));
        ASSERT_EQ(files.seen().size(), 1u);
        EXPECT_EQ(files.seen()[0].title, "Save Scene File");
        EXPECT_EQ(files.seen()[0].filters, QStringList{"Scene Files (*.ZQ640)"});
        EXPECT_EQ(files.seen()[0].mode, QFileDialog::AcceptSave);
        EXPECT_FALSE(files.seen()[0].confirmsOverwrite) << "the application asks itself";
        EXPECT_EQ(files.seen()[0].directory, QDir(dir.path()).absolutePath());
    }
    EXPECT_TRUE(QFile::exists(at("set.ZQ640")));
    EXPECT_FALSE(QFile::exists(at("set.zq640")));
    EXPECT_EQ(scenes->currentFileName, "set.ZQ640");
    // A successful save also resets the modified mark in the memory, not only the flag kept by the
    // scenes.
    EXPECT_EQ(mem.clearDirtyCalls, 1);
    EXPECT_FALSE(scenes->isDirty());

    FileDialogWatcher files({at("plain")});
    ASSERT_TRUE(scenes->save(nullptr, "Untitled"));
    EXPECT_TRUE(QFile::exists(at("plain.ZQ640")));
    EXPECT_TRUE(files.seen()[0].proposed.endsWith("Untitled")) << files.seen()[0].proposed.toStdString();
}

TEST_F(SceneFileDialogTest, NoToOverwritingAsksForAnotherFile)
{
    zqtest::writeFile(at("set.ZQ640"), "old");
    scenes->currentFileName = "set.ZQ640";
    // The answers are used in order. "set" becomes "set.ZQ640", which exists, so the question
    // appears. After No the dialog opens again and takes the second answer, whose file does not
    // exist and raises no question.
    FileDialogWatcher files({at("set"), at("other.ZQ640")});
    MessageBoxWatcher boxes(QMessageBox::No);
    ASSERT_TRUE(scenes->save(nullptr, QString()));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, at("set.ZQ640") + " already exists.\nDo you want to overwrite it?");
    EXPECT_EQ(boxes.seen()[0].defaultButton, QMessageBox::Yes);
    ASSERT_EQ(files.seen().size(), 2u);
    EXPECT_EQ(files.seen()[1].proposed, files.seen()[0].proposed) << "the same proposal again";
    EXPECT_EQ(zqtest::readFile(at("set.ZQ640")), "old");
    EXPECT_TRUE(QFile::exists(at("other.ZQ640")));

    // An empty name stands for a cancelled dialog, and save() then reports false.
    FileDialogWatcher cancel({QString()});
    EXPECT_FALSE(scenes->save(nullptr, QString()));
}

TEST_F(SceneFileDialogTest, AFailedSaveSaysSoAndKeepsTheOldFile)
{
    // All 20 scenes are needed to make the file larger than the 4096 bytes allowed below. With a
    // smaller file the save would succeed.
    for (int n = 1; n <= 20; ++n)
        ASSERT_TRUE(scenes->store(n, QString("Scene %1").arg(n)));
    zqtest::writeFile(at("keep.ZQ640"), "the old file");
    scenes->setDirtyFlag(true);
    {
        FileDialogWatcher files({at("keep.ZQ640")});
        MessageBoxWatcher boxes(QMessageBox::Yes);
        // Starts as true so that the check fails if the call never runs.
        bool saved = true;
        // The limit surrounds just this call, so the test's own file writes are not affected by
        // it.
        zqtest::withFileSizeLimit(4096, [&] { saved = scenes->save(nullptr, QString()); });
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes.seen().size(), 2u) << "overwrite, then the failure";
        EXPECT_EQ(boxes.seen()[1].text, "Failed to write file (" + at("keep.ZQ640") + ").");
        EXPECT_EQ(boxes.seen()[1].title, "mixDeck ZQ640");
    }
    // Agreeing to overwrite does not give up the old content: it may be replaced only once the new
    // file is complete.
    EXPECT_EQ(zqtest::readFile(at("keep.ZQ640")), "the old file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.ZQ640"}) << "nothing half-written left";
    EXPECT_TRUE(scenes->isDirty()) << "still modified";
    EXPECT_TRUE(scenes->currentFileName.isEmpty());

    // A file that cannot be made at all (a folder of that name): its own
    // error text.
    QDir(dir.path()).mkdir("blocked.ZQ640");
    FileDialogWatcher blocked({at("blocked")});
    MessageBoxWatcher boxes(QMessageBox::Yes);
    EXPECT_FALSE(scenes->save(nullptr, QString()));
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_FALSE(boxes.seen()[1].text.isEmpty());
    EXPECT_FALSE(boxes.seen()[1].text.startsWith("Failed to write file"));
}

// A name that leads to a FIFO: refused with the reason, the FIFO stays.
TEST_F(SceneFileDialogTest, ASaveOverALinkToAFifoIsRefusedAndTheFifoStays)
{
    ASSERT_TRUE(scenes->store(1, "One"));
    const QByteArray fifo = QFile::encodeName(at("pipe"));
    ASSERT_EQ(0, ::mkfifo(fifo.constData(), 0600));
    // The link carries the suffix, so choosing "piped" leads through it to the FIFO. Opening a
    // FIFO for writing only waits for a reader, so a save that did that would hang here and not
    // fail.
    ASSERT_EQ(0, ::symlink(fifo.constData(), QFile::encodeName(at("piped.ZQ640")).constData()));
    FileDialogWatcher piped({at("piped")});
    MessageBoxWatcher refused(QMessageBox::Yes);
    EXPECT_FALSE(scenes->save(nullptr, QString()));
    ASSERT_EQ(refused.seen().size(), 2u);
    EXPECT_TRUE(refused.seen()[1].text.endsWith("which is not a regular file")) << refused.seen()[1].text.toStdString();
    struct stat st {};
    // lstat() looks at the entry itself. The check shows that the FIFO was neither removed nor
    // replaced by a regular file.
    ASSERT_EQ(0, ::lstat(fifo.constData(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SceneFileDialogTest, OpenReadsTheChosenFileAndRemembersItsFolder)
{
    ASSERT_TRUE(scenes->store(3, "Three"));
    ASSERT_TRUE(scenes->writeSceneFile(at("three.ZQ640"), nullptr));
    scenes->initializeUserScene();
    // Without the setting, the folder checked at the end can only come from the opened file's
    // path.
    MySettings().remove(NS_MySettings::KEY_WORKING_FOLDER);

    FileDialogWatcher files({at("three.ZQ640")});
    ASSERT_TRUE(scenes->open(nullptr, false));
    EXPECT_EQ(files.seen()[0].title, "Open Scene File");
    EXPECT_EQ(files.seen()[0].mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(scenes->getSceneName(3), "Three");
    EXPECT_EQ(scenes->getWorkingDirectry(), QDir(dir.path()).absolutePath());

    FileDialogWatcher cancel({QString()});
    // A cancelled import must not leave the scenes in importing mode.
    EXPECT_FALSE(scenes->open(nullptr, true));
    EXPECT_FALSE(scenes->isImporting());
}

// A memory with scenes 1..3 and current scene 2 meets a damaged file.
class DamagedFileTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(scenes->store(n, QString("Old %1").arg(n)));
        scenes->currentSceneNumber = 2;
        // Storing the scenes may leave marks behind. Flag and recall list are cleared so that the
        // tests see only what opening the file does.
        scenes->clearDirtyFlag();
        mem.recalls.clear();
        path = dir.filePath("damaged.ZQ640");
    }
    // A snapshot of all slot names, from the initial data in slot 0 to the current data in slot
    // 21. Comparing two of them shows whether any slot was renamed, filled or emptied.
    QStringList names() const
    {
        QStringList out;
        for (int n = 0; n < NS_SceneMemory::kSceneCount; ++n)
            out << scenes->getSceneName(n);
        return out;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(DamagedFileTest, AFileEndingInAnErrorLeavesTheScenesAsTheyWere)
{
    // Complete and valid, with a scene, a current scene and current data. The cases derived from
    // it fail only after usable records have been read.
    const QByteArray good = fileWith(sceneXml("No=\"5\" name=\"New\" sz=\"4\"", "NEW!"),
                                     "<CurrentScene>5</CurrentScene><CurrentData sz=\"3\">QUJD<MuteStatus/>"
                                     "<FxInsPosStatus/><ChFxTypeStatus/></CurrentData>");
    // In the last case everything up to the closing root tag is valid. The reader must go on to
    // the end of the document and hand over its results only then, or scene 5 would already be in
    // place when the error shows.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut in the middle", good.left(good.size() / 2)},
        {"cut before the root ends", good.left(good.lastIndexOf("</ZQ640File>"))},
        {"an unclosed scene", fileWith("<Scene No=\"5\" sz=\"3\">QUJD")},
        {"a stray end tag", fileWith(sceneXml("No=\"5\" sz=\"3\"", "abc") + "</Scene>")},
        {"content after the root", good + "<ZQ640File/>"},
    };
    const QStringList before = names();
    const QByteArray oldData = scenes->scene(1).data;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::writeFile(path, c.bytes);
        MessageBoxWatcher boxes(QMessageBox::Ok);
        EXPECT_FALSE(scenes->openSceneFile(nullptr, path, false));
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, "Invalid file.");
        EXPECT_EQ(names(), before);
        EXPECT_EQ(scenes->scene(1).data, oldData);
        EXPECT_EQ(scenes->currentSceneNumber, 2);
        EXPECT_TRUE(scenes->currentFileName.isEmpty());
        EXPECT_TRUE(mem.recalls.empty());

        // The same for import: the import list stays empty.
        MessageBoxWatcher again(QMessageBox::Ok);
        EXPECT_FALSE(scenes->openSceneFile(nullptr, path, true));
        // Runs over slot 0 as well: after a failed import not even the initial data is in the
        // import list.
        for (int n = 0; n < NS_SceneMemory::kSceneCount; ++n)
            EXPECT_TRUE(scenes->isEmpty(n, true));
    }
}

// A bad record costs only itself. The valid scene 5 stands before it in every case, and the file
// must still open with that scene in place.
TEST_F(DamagedFileTest, HostileRecordsAreSkippedAndNothingOutsideTheSlotsIsWritten)
{
    const QString valid = sceneXml("No=\"5\" name=\"Valid\" sz=\"4\"", "GOOD");
    // Slots run from 0 to 21, so 22 is the first number outside. An sz that is negative or over
    // the bound drops the whole record instead of being cut to size.
    const struct {
        const char* what;
        QString sceneData;
        QString tail;
    } cases[] = {
        {"slot 99", sceneXml("No=\"99\" name=\"x\" sz=\"3\"", "BAD"), ""},
        {"slot -1", sceneXml("No=\"-1\" name=\"x\" sz=\"3\"", "BAD"), ""},
        {"slot 22", sceneXml("No=\"22\" name=\"x\" sz=\"3\"", "BAD"), ""},
        {"huge sz", sceneXml("No=\"6\" name=\"x\" sz=\"2147483647\"", "BAD"), ""},
        {"sz over the bound", sceneXml("No=\"6\" name=\"x\" sz=\"65537\"", "BAD"), ""},
        {"negative sz", sceneXml("No=\"6\" name=\"x\" sz=\"-5\"", "BAD"), ""},
        {"current data, huge sz", "",
         "<CurrentData sz=\"900000000\">QUJD<MuteStatus/><FxInsPosStatus/><ChFxTypeStatus/></CurrentData>"},
        {"current scene out of range", "", "<CurrentScene>99</CurrentScene>"},
        {"negative current scene", "", "<CurrentScene>-1</CurrentScene>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The document is shared by all cases, so the number is set again. The out-of-range cases
        // must leave it at 2.
        scenes->currentSceneNumber = 2;
        zqtest::writeFile(path, fileWith(valid + c.sceneData, c.tail));
        ASSERT_TRUE(scenes->openSceneFile(nullptr, path, false));
        EXPECT_EQ(scenes->getSceneName(0), "Initial Data");
        EXPECT_EQ(scenes->scene(5).data, "GOOD");
        // Starts at 1 because slot 0 holds the initial data. Slot 21 is included, since refused
        // current data must leave it empty, and so are 1 to 3, whose old scenes are gone.
        for (int n = 1; n < NS_SceneMemory::kSceneCount; ++n) {
            if (n != 5) {
                EXPECT_TRUE(scenes->isEmpty(n, false)) << n;
            }
        }
        EXPECT_EQ(scenes->currentSceneNumber, 2);
        EXPECT_TRUE(mem.recalls.empty());
    }
}

TEST_F(DamagedFileTest, NegativeAndHugeCountsGiveNoOversizedBlocks)
{
    // -30 times -4 is 120, exactly the number of bytes supplied, so only a check of each count's
    // sign rejects this block.
    zqtest::writeFile(path, fileWith("<Scene No=\"5\" sz=\"3\">QUJD<MuteStatus ChSz=\"-30\" OutChSz=\"-4\">" +
                                     NS_SceneCodec::encodeBase64(QByteArray(120, 7)) +
                                     "</MuteStatus><FxInsPosStatus ChSz=\"-28\">AAAA</FxInsPosStatus>"
                                     "<ChFxTypeStatus ChSz=\"2000000000\">AQEB</ChFxTypeStatus></Scene>"));
    ASSERT_TRUE(scenes->openSceneFile(nullptr, path, false));
    const SceneData& s = scenes->scene(5);
    EXPECT_EQ(s.data, "ABC");
    EXPECT_TRUE(s.muteStatus.isEmpty());
    EXPECT_EQ(s.muteChCount, 0);
    EXPECT_EQ(s.muteMixCount, 0);
    EXPECT_TRUE(s.fxInsPosStatus.isEmpty());
    EXPECT_EQ(s.fxInsPosCount, 0);
    // "AQEB" holds three bytes. The count claims 2000000000 strips, so the remaining 25 of 28 are
    // claimed but missing and become 0, not 1.
    EXPECT_EQ(s.chFxTypeStatus, bytesOf({1, 1, 1}) + QByteArray(25, 0)) << "only what the text holds";
}

TEST_F(DamagedFileTest, AFileOfAnotherKindIsInvalid)
{
    // The first text is well-formed and contains a usable scene, so only the name of the root
    // element gives it away. The last has a declaration but no root at all.
    const QByteArray foreign[] = {"<Other><Scene No=\"1\" sz=\"3\">QUJD</Scene></Other>", "", "not xml",
                                  "<?xml version=\"1.0\"?>"};
    const QStringList before = names();
    for (const QByteArray& bytes : foreign) {
        zqtest::writeFile(path, bytes);
        MessageBoxWatcher boxes(QMessageBox::Ok);
        EXPECT_FALSE(scenes->openSceneFile(nullptr, path, false)) << bytes.constData();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, "mixDeck ZQ640");
        EXPECT_EQ(boxes.seen()[0].text, "Invalid file.");
        EXPECT_EQ(names(), before);
    }
    MessageBoxWatcher boxes(QMessageBox::Ok);
    EXPECT_FALSE(scenes->openSceneFile(nullptr, path + ".missing", false));
    EXPECT_FALSE(SceneMemory::isXJFile(path + ".missing"));

    // Another version text is read like any other.
    zqtest::writeFile(path, QByteArray(fileWith(sceneXml("No=\"5\" sz=\"1\"", "v"))).replace("1.1.0", "9.9"));
    EXPECT_TRUE(scenes->openSceneFile(nullptr, path, false));
    EXPECT_EQ(scenes->scene(5).data, "v");
}

TEST_F(DamagedFileTest, ImportingTouchesOnlyTheImportList)
{
    scenes->setDirtyFlag(true);
    // The file also names a current scene and carries current data. An import has to pass over
    // both and take just scene 7.
    zqtest::writeFile(path, fileWith(sceneXml("No=\"7\" name=\"Imported\" sz=\"2\"", "im"),
                                     "<CurrentScene>7</CurrentScene><CurrentData sz=\"3\">QUJD<MuteStatus/>"
                                     "<FxInsPosStatus/><ChFxTypeStatus/></CurrentData>"));
    const QStringList before = names();
    ASSERT_TRUE(scenes->openSceneFile(nullptr, path, true));
    EXPECT_EQ(scenes->getSceneNameFromImportSourceScene(7), "Imported");
    EXPECT_TRUE(scenes->isEmpty(21, true)) << "the current data is not imported";
    EXPECT_EQ(names(), before);
    EXPECT_EQ(scenes->currentSceneNumber, 2);
    // Opening clears the modified flag, but an import leaves it set, because the user's own scenes
    // are still unsaved.
    EXPECT_TRUE(scenes->isDirty());
    EXPECT_TRUE(scenes->currentFileName.isEmpty());
    EXPECT_TRUE(mem.recalls.empty());
    EXPECT_FALSE(scenes->isImporting());
}

TEST_F(DamagedFileTest, OpeningWithoutCurrentDataRecallsNothingButClearsTheModifiedFlag)
{
    scenes->setDirtyFlag(true);
    zqtest::writeFile(path, fileWith(sceneXml("No=\"1\" name=\"One\" sz=\"2\"", "on")));
    ASSERT_TRUE(scenes->openSceneFile(nullptr, path, false));
    EXPECT_TRUE(mem.recalls.empty());
    EXPECT_FALSE(scenes->isDirty());
    // The number stays at 2 even though slot 2 is emptied by the same open.
    EXPECT_EQ(scenes->currentSceneNumber, 2) << "the file names none";
    EXPECT_EQ(scenes->currentFileName, "damaged.ZQ640");
    EXPECT_EQ(scenes->getSceneName(2), "---") << "slots the file does not name are emptied";
}

TEST_F(DamagedFileTest, CurrentDataTheMemoryRefusesFailsTheOpen)
{
    // The current data is valid as far as the reader is concerned: sz 3 matches "ABC". The failure
    // therefore comes only when the memory is asked to recall it.
    zqtest::writeFile(path, fileWith(sceneXml("No=\"1\" name=\"One\" sz=\"2\"", "on"),
                                     "<CurrentData sz=\"3\">QUJD<MuteStatus/><FxInsPosStatus/>"
                                     "<ChFxTypeStatus/></CurrentData>"));
    mem.refuseRecall = true;
    MessageBoxWatcher boxes(QMessageBox::Ok);
    EXPECT_FALSE(scenes->openSceneFile(nullptr, path, false));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Failed to recall scene");
    // Unlike with a damaged file, the old scenes do not come back: by the time the recall fails,
    // the new ones have already replaced them.
    EXPECT_EQ(scenes->getSceneName(1), "One") << "the scenes were read";
}

}  // namespace
