/*
 * Feeds manifest texts to parseBundleManifest and checks the BundleManifest and error text it
 * leaves behind. One good text goes through every kind of entry, and its results are read back
 * from the identifier, executable, factories, types and keys members. A table of broken texts then
 * checks two things per row: the error contains the expected fragment, and the caller's manifest
 * keeps its old contents.
 */
#include "Manifest.h"

#include <gtest/gtest.h>

namespace {

// Besides plain entries, this text holds a comment, a blank line, a type id in lower case, and a
// last line with padding and a CR before its newline.
const char* kGood =
    "# a comment\n"
    "\n"
    "identifier com.korvane.Example\n"
    "executable Example\n"
    "version 1.2.3\n"
    "factory CCA20971-AE02-4D57-B3C4-38B538F638C6 MyFactoryFunction\n"
    "type 1f12db7c-61f4-497b-9fb6-9adcd452af92 CCA20971-AE02-4D57-B3C4-38B538F638C6\n"
    "CFBundleGetInfoString   Example bundle  \r\n";

TEST(BundleManifest, ParsesEveryEntry)
{
    BundleManifest m;
    std::string error;
    ASSERT_TRUE(parseBundleManifest(kGood, m, error)) << error;
    EXPECT_EQ(m.identifier, "com.korvane.Example");
    EXPECT_EQ(m.executable, "Example");
    ASSERT_EQ(m.factories.size(), 1u);
    EXPECT_EQ(ZQUUIDBytesToString(m.factories[0].first), "CCA20971-AE02-4D57-B3C4-38B538F638C6");
    EXPECT_EQ(m.factories[0].second, "MyFactoryFunction");
    ASSERT_EQ(m.types.size(), 1u);
    // Ids are kept as bytes and written out in capitals, so the lower-case id of the text comes
    // back in upper case.
    EXPECT_EQ(ZQUUIDBytesToString(m.types[0].first), "1F12DB7C-61F4-497B-9FB6-9ADCD452AF92");
    EXPECT_EQ(m.keys.at("version"), "1.2.3");
    // The padding around the value and the CR are gone, while the single space inside it stays.
    EXPECT_EQ(m.keys.at("CFBundleGetInfoString"), "Example bundle");
}

struct BadCase {
    const char* name;
    const char* text;
    const char* reason;  // part of the error text
};

TEST(BundleManifest, RefusesBrokenManifests)
{
    const std::string ids = "identifier a.b\nexecutable X\n";
    const BadCase cases[] = {
        {"empty", "", "no identifier"},
        {"no executable", "identifier a.b\n", "no executable"},
        {"key without value", "identifier\nexecutable X\n", "line 1"},
        {"bad factory id", "identifier a.b\nexecutable X\nfactory 1234 F\n", "bad id"},
        {"bad function name", "identifier a.b\nexecutable X\nfactory CCA20971-AE02-4D57-B3C4-38B538F638C6 f-n\n",
         "bad function name"},
        {"one value for factory", "identifier a.b\nexecutable X\nfactory CCA20971-AE02-4D57-B3C4-38B538F638C6\n",
         "two values"},
        {"three values", "identifier a.b\nexecutable X\nfactory CCA20971-AE02-4D57-B3C4-38B538F638C6 F G\n",
         "two values"},
        {"undeclared factory",
         "identifier a.b\nexecutable X\ntype 1F12DB7C-61F4-497B-9FB6-9ADCD452AF92 CCA20971-AE02-4D57-B3C4-38B538F638C6\n",
         "undeclared factory"},
        {"duplicate factory",
         "identifier a.b\nexecutable X\nfactory CCA20971-AE02-4D57-B3C4-38B538F638C6 F\n"
         "factory CCA20971-AE02-4D57-B3C4-38B538F638C6 G\n",
         "declared twice"},
        {"path as executable", "identifier a.b\nexecutable ../../evil\n", "plain file name"},
        {"id with bad separator", "identifier a.b\nexecutable X\nfactory CCA20971+AE02-4D57-B3C4-38B538F638C6 F\n",
         "bad id"},
    };
    for (const BadCase& c : cases) {
        BundleManifest m;
        // A marker value: a refused parse must not have written to the caller's manifest, not even
        // the identifier it read before reaching the bad line.
        m.identifier = "untouched";
        std::string error;
        EXPECT_FALSE(parseBundleManifest(c.text, m, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(m.identifier, "untouched") << c.name;
    }
}

}  // namespace
