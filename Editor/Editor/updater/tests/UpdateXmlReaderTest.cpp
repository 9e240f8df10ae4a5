// The update description against the installed versions: which entries
// become items, with which names, versions, URLs and selection data.
#include "UpdateXmlReader.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

namespace {

using V = UpdateXmlReader::VERSIONS;

// The package version goes to the APPLICATION slot, which is the one that ver2 of a "Tools" entry
// is compared with.
V installed(quint32 boot, quint32 main, quint32 sub, quint32 driver = 0, quint32 package = 0)
{
    V v;
    v.version[V::BOOT] = boot;
    v.version[V::MAIN] = main;
    v.version[V::SUB] = sub;
    v.version[V::DRIVER] = driver;
    v.version[V::APPLICATION] = package;
    return v;
}

// The body is put in as it is, unescaped, so a case can break the XML on purpose.
QByteArray mac(const std::string& body) { return QByteArray::fromStdString("<ZQ640><os type=\"mac\">" + body + "</os></ZQ640>"); }

// One item as text: name|version|file|notes|flags|packNos|groups.
std::string describe(const UpdateItem& item)
{
    // Each element brings its own comma, so packs 2, 3 and 4 read "2,3,4," and an empty list
    // leaves nothing between the bars.
    std::string packs;
    for (int p : item.data.packNo)
        packs += std::to_string(p) + ",";
    std::string groups;
    for (auto it = item.data.group.cbegin(); it != item.data.group.cend(); ++it)
        groups += std::to_string(it.key()) + ":" + std::to_string(it.value()) + ",";
    // The flags are printed as a number. In the cases below pack numbers alone give 1, groups
    // alone give 2, and pack numbers with a manual mark give 5, so the mark adds 4.
    return item.data.name.toStdString() + "|" + item.version.toStdString() + "|" + item.file.toStdString() + "|" +
           item.releaseNotes.toStdString() + "|" + std::to_string(item.data.flags) + "|" + packs + "|" + groups +
           (item.data.isFirmware ? "|fw" : "|sw");
}

// Turns the items into text while the reader is alive, so the result does not depend on the
// reader's lifetime. Comparing the whole list checks the number and order of the items as well.
std::vector<std::string> read(const QByteArray& doc, const V& v)
{
    UpdateXmlReader reader(doc, v);
    std::vector<std::string> out;
    for (const UpdateItem* item : reader)
        out.push_back(describe(*item));
    return out;
}

// A case without a body gets the document with several os sections that the test loop puts in its
// place.
struct Case {
    const char* why;
    std::string body;
    V versions;
    std::vector<std::string> expected;
};

// Versions compare as whole 32-bit numbers: 0x01030000 is newer than this Main, 0x01020000 is
// equal and therefore not. The constant has to stand before kCases, which copies it while both are
// initialised in the order of their definition.
const V kMain12 = installed(0x01000000, 0x01020000, 0x01000000, 0x01000000, 0x01000000);

// A flag tests the installed version against its limit. Directly inside an updater the installed
// side is 0: 0 > 0 fails and drops pack 1, while 0 <= 0, 0 < 1 and 0 == 0 let in 2, 3 and 4. Pack
// 5 stays out because its gt fails and its eq is then not asked. Inside the Tools entry's <ver2>
// the package version 0x01000000 is tested: ge 01000000 holds and gives pack 2, gt does not and
// drops pack 3.
const Case kCases[] = {
    {"newer Main firmware",
     R"(<updater type="firmware" key="Main" ver="01030000" name="Main program"><file>http://h/m.zip</file></updater>)",
     kMain12, {"Main program|01030000|http://h/m.zip||0|||fw"}},
    {"equal is not newer",
     R"(<updater type="firmware" key="Main" ver="01020000"><file>http://h/m.zip</file></updater>)", kMain12, {}},
    {"part names are matched in any case; no name gives the key",
     R"(<updater type="FIRMWARE" key="main" ver="01030000"><file>u</file></updater>)", kMain12, {"main|01030000|u||0|||fw"}},
    {"an unknown part never yields an item",
     R"(<updater type="firmware" key="Dsp" ver="FF000000"><file>u</file></updater>)", kMain12, {}},
    {"Boot+Main with only Main newer",
     R"(<updater type="firmware" key="Boot+Main" ver1="01000000" ver2="01050000"><file>u</file></updater>)", kMain12,
     {"Firmware (Main)|01050000|u||0|||fw"}},
    {"Boot+Main both newer",
     R"(<updater type="firmware" key="Boot++Main" ver1="02000000" ver2="01050000"><file>u</file></updater>)", kMain12,
     {"Firmware (Boot/Main)|02000000/01050000|u||0|||fw"}},
    {"Boot+Main with neither newer",
     R"(<updater type="firmware" key="Boot+Main" ver1="01000000" ver2="01020000"><file>u</file></updater>)", kMain12, {}},
    {"a newer entry without a URL is dropped",
     R"(<updater type="firmware" key="Main" ver="01030000"><releaseNotes>n</releaseNotes></updater>)", kMain12, {}},
    {"newer driver",
     R"(<updater type="software" key="Driver" ver="01000100"><file>d</file><releaseNotes>n</releaseNotes></updater>)",
     kMain12, {"Driver|01000100|d|n|0|||sw"}},
    {"Tools: ver itself is not compared, ver2 against the package; only ver2's flags count",
     R"(<updater type="software" key="tools" ver="00000000" ver1="01000000" ver2="01000100" name="Tools">
          <file>t</file>
          <ver1><flag><packNo>1</packNo></flag></ver1>
          <ver2><flag ge="01000000"><packNo>2</packNo></flag><flag gt="01000000"><packNo>3</packNo></flag></ver2>
        </updater>)",
     kMain12, {"Tools|00000000|t||1|2,||sw"}},
    {"Tools with neither newer",
     R"(<updater type="software" key="Tools" ver1="01000000" ver2="01000000"><file>t</file></updater>)", kMain12, {}},
    {"an unknown software key",
     R"(<updater type="software" key="Editor" ver="FF000000"><file>t</file></updater>)", kMain12, {}},
    {"flags directly inside: gt 0 never, le 0 always, lt above 0, eq 0; gt decides over eq",
     R"(<updater type="software" key="Driver" ver="02000000"><file>d</file>
          <flag gt="0"><packNo>1</packNo></flag>
          <flag le="0"><packNo>2</packNo></flag>
          <flag lt="1"><packNo>3</packNo></flag>
          <flag eq="0"><packNo>4</packNo></flag>
          <flag gt="0" eq="0"><packNo>5</packNo></flag>
          <flag><manual/><packNo>x</packNo></flag>
        </updater>)",
     kMain12, {"Driver|02000000|d||5|2,3,4,||sw"}},
    {"a firmware version element compares with Boot, Main, Sub by its number",
     R"(<updater type="firmware" key="Sub+Main" ver1="02000000" ver2="01030000"><file>u</file>
          <ver2><flag eq="01020000"><packNo>7</packNo></flag></ver2>
          <ver1><flag eq="01000000"><packNo>8</packNo></flag></ver1>
        </updater>)",
     kMain12, {"Firmware (Sub/Main)|02000000/01030000|u||1|7,8,||fw"}},
    {"groups in either child order; an existing group keeps its first order",
     R"(<updater type="firmware" key="Main" ver="01030000"><file>u</file>
          <flag><group><no>1</no><order>2</order></group><group><order>3</order><no>4</no></group>
                <group><no>1</no><order>9</order></group><group><no>x</no><order>1</order></group></flag>
        </updater>)",
     kMain12, {"Main|01030000|u||2||1:2,4:3,|fw"}},
    {"MAC in capitals is read, mac64 and win are skipped, several sections in order",
     "",  // body built below
     kMain12, {"A|01030000|a||0|||fw", "D|01000100|d||0|||sw"}},
    {"not well formed: what came before is kept",
     R"(<updater type="firmware" key="Main" ver="01030000"><file>u</file></updater><updater type="software" key="Driver" ver="02000000"><<file>d</file></updater>)",
     kMain12, {"Main|01030000|u||0|||fw"}},
};

TEST(UpdateXmlReader, EntriesBecomeItemsByTheRules)
{
    for (const Case& c : kCases) {
        QByteArray doc = mac(c.body);
        // This document has its own root and sections, so it does not go through mac(). The type
        // is matched whole and in any case: "MAC" is read and "mac64" is not. The section inside
        // <deep> shows that depth does not matter, and the updater without a key yields nothing,
        // which leaves A and then D.
        if (c.body.empty())
            doc = R"(<x><os type="MAC"><updater type="firmware" key="Main" ver="01030000" name="A"><file>a</file></updater></os>
                  <os type="mac64"><updater type="firmware" key="Main" ver="01030000" name="B"><file>b</file></updater></os>
                  <os type="win"><updater type="firmware" key="Main" ver="01030000" name="C"><file>c</file></updater></os>
                  <deep><os type="mac"><other><updater type="firmware"/></other>
                    <updater type="software" key="Driver" ver="01000100" name="D"><file>d</file></updater></os></deep></x>)";
        EXPECT_EQ(read(doc, c.versions), c.expected) << c.why;
    }
}

TEST(UpdateXmlReader, EmptyAndGarbageYieldNothing)
{
    EXPECT_TRUE(read(QByteArray(), kMain12).empty());
    EXPECT_TRUE(read("<<<>", kMain12).empty());
    EXPECT_TRUE(read("<ZQ640/>", kMain12).empty());
}

struct LangCase {
    const char* locale;
    const char* files;
    const char* expected;
};

// The file in the system's language wins wherever it stands, then one marked English or without a
// language. A file in some other language is never taken in their place.
TEST(UpdateXmlReader, TheFileForTheSystemLanguageWinsElseEnglish)
{
    const LangCase cases[] = {
        {"ja_JP", R"(<file lang="en">en</file><file lang="ja">ja</file>)", "ja"},
        {"ja_JP", R"(<file lang="JA">ja</file><file lang="en">en</file>)", "ja"},
        {"fr_FR", R"(<file lang="ja">ja</file><file lang="en">en</file>)", "en"},
        {"fr_FR", R"(<file lang="ja">ja</file><file>any</file>)", "any"},
        {"ja_JP", R"(<file lang="de">de</file>)", ""},
    };
    for (const LangCase& c : cases) {
        // The reader goes by the default locale, so this is set before the reader is constructed.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const QByteArray doc =
            mac(std::string(R"(<updater type="software" key="Driver" ver="02000000">)") + c.files +
                R"(<releaseNotes lang="en">n-en</releaseNotes><releaseNotes lang="ja">n-ja</releaseNotes></updater>)");
        UpdateXmlReader reader(doc, kMain12);
        // For a Japanese system a German file alone fits neither step, so the entry is left
        // without a URL and makes no item.
        if (*c.expected == '\0') {
            EXPECT_TRUE(reader.empty()) << c.locale << " " << c.files;
            continue;
        }
        ASSERT_EQ(reader.size(), 1u) << c.locale << " " << c.files;
        EXPECT_EQ(reader[0]->file.toStdString(), c.expected) << c.locale << " " << c.files;
        // The notes are chosen by the same rule but separately from the file: with fr_FR they are
        // the English ones even where the file has no language.
        EXPECT_EQ(reader[0]->releaseNotes.toStdString(), std::string(c.locale) == "ja_JP" ? "n-ja" : "n-en");
    }
    // The default locale holds for the whole process, so it is put back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST(UpdateXmlReader, GetVerAndGroupsAndPacks)
{
    // The values 1 to 5 name their slots. For firmware ver1, ver2 and ver3 mean Boot, Main and
    // Sub; for software ver1 and ver2 mean driver and package; the other names tried give 0. This
    // is why, in the "Sub+Main" case above, the flag in <ver1> is compared with Boot's 0x01000000
    // although Sub stands first in the key.
    const V v = installed(1, 2, 3, 4, 5);
    EXPECT_EQ(UpdateXmlReader::getVer("ver1", v, true), 1u);
    EXPECT_EQ(UpdateXmlReader::getVer("ver3", v, true), 3u);
    EXPECT_EQ(UpdateXmlReader::getVer("ver4", v, true), 0u);
    EXPECT_EQ(UpdateXmlReader::getVer("ver1", v, false), 4u);
    EXPECT_EQ(UpdateXmlReader::getVer("ver2", v, false), 5u);
    EXPECT_EQ(UpdateXmlReader::getVer("ver3", v, false), 0u);
    EXPECT_EQ(UpdateXmlReader::getVer("ver0", v, false), 0u);
    EXPECT_EQ(UpdateXmlReader::getVer("verx", v, true), 0u);

    int a = 0, b = 0;
    // Both sides hold groups 2 and 3. The lower one, 2, decides, so a and b receive its orders, 5
    // from the first side and 9 from the second.
    EXPECT_TRUE(ItemData::isSameGroup({{2, 5}, {3, 1}}, {{3, 7}, {2, 9}}, &a, &b));
    EXPECT_EQ(a, 5) << "the lowest shared group number decides";
    EXPECT_EQ(b, 9);
    EXPECT_FALSE(ItemData::isSameGroup({{1, 1}}, {{2, 1}}, &a, &b));
    EXPECT_TRUE(ItemData::isContainSameNo({1, 3}, {4, 3}));
    EXPECT_FALSE(ItemData::isContainSameNo({1, 3}, {}));
}

}  // namespace
