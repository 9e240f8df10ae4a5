/*
 * Tests the file, path, dialog, library and text conversion classes against real files and fixed
 * strings. Tests that touch the disk derive from a fixture with a fresh temporary directory, put
 * their input there and open it through a path object. Paths are read back through one helper, so
 * they compare as plain strings. The dialog test puts a scripted provider in a static slot and
 * must take it out again before the provider dies.
 */
#include "framework/linux/files/YStringConv.h"
#include "framework/model/QRP_Text.h"
#include "framework/model/YFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test has its own directory, so fixed names such as "out" cannot clash between tests or
// runs.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/fwfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates the file, or empties an existing one, and fills it with the given number of 'z'
    // bytes. The returned path can go straight into a file spec.
    std::string Write(const std::string& name, size_t bytes)
    {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::vector<char> data(bytes, 'z');
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        return path;
    }
    std::string dir;
};

std::string FullPath(const YFileSpec& spec)
{
    char text[kQRP_MaxPathLength + 1];
    QRP_GetText(text, [&](char* t, long n) { spec.GetFullPath(t, n); });
    return text;
}

TEST_F(TempDir, ReadAndWriteCountWholeBlocks)
{
    YFileSpec spec;
    spec.SetFullPath(Write("four", 4).c_str());
    YFile file;
    ASSERT_TRUE(file.Open(&spec, kQRP_FileMode_Read));
    char buffer[10];
    EXPECT_EQ(file.ReadFile(buffer, 10), 0); // short: nothing counted
    spec.SetFullPath(Write("ten", 10).c_str());
    // The file is opened again without a Close in between, so Open has to let go of "four" and
    // move on to "ten".
    ASSERT_TRUE(file.Open(&spec, kQRP_FileMode_Read));
    // All 10 bytes were there, which counts as one block; the result is blocks, not bytes.
    EXPECT_EQ(file.ReadFile(buffer, 10), 1);

    spec.SetFullPath((dir + "/out").c_str());
    // "out" does not exist yet, so this mode has to create it.
    ASSERT_TRUE(file.Open(&spec, kQRP_FileMode_ReadWrite));
    EXPECT_EQ(file.WriteFile("hello", 5), 1);
    EXPECT_EQ(file.GetFileSize(), 5);
    // Writing left the position at 5. From 1, exactly the four bytes "ello" remain, so the next
    // read is a whole block.
    EXPECT_EQ(file.SetFilePointer(1, kQRP_FileFrom_Begin), 1);
    EXPECT_EQ(file.ReadFile(buffer, 4), 1);
    EXPECT_EQ(std::string(buffer, 4), "ello");
}

TEST_F(TempDir, PositionsAndClosedFiles)
{
    YFileSpec spec;
    spec.SetFullPath(Write("hundred", 100).c_str());
    YFile file;
    ASSERT_TRUE(file.Open(&spec, kQRP_FileMode_Read));
    file.SetFilePointer(30, kQRP_FileFrom_Begin);
    EXPECT_EQ(file.GetFileSize(), 100);
    // Still 30 after the size was asked for: finding the size must not move the position.
    EXPECT_EQ(file.GetFilePointer(), 30);
    EXPECT_EQ(file.SetFilePointer(0, kQRP_FileFrom_End), 100);
    // The pointer stands at 100 after the seek before, so an offset of -10 gives 90.
    EXPECT_EQ(file.SetFilePointer(-10, QRP_FileFrom(7)), 90); // unknown origin: current

    // The spec still names a good file, so only the mode can be the reason for the refusal. The
    // failed call also ends the earlier open, and the closed file then answers 0 to reads and
    // size.
    EXPECT_FALSE(file.Open(&spec, 5));
    EXPECT_FALSE(file.IsOpen());
    char c;
    EXPECT_EQ(file.ReadFile(&c, 1), 0);
    EXPECT_EQ(file.GetFileSize(), 0);
    EXPECT_TRUE(file.Close());
    spec.SetFullPath((dir + "/missing").c_str());
    EXPECT_FALSE(file.Open(&spec, kQRP_FileMode_Read));

    // A FIFO in any mode is refused at once, not waited on for its other end.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    spec.SetFullPath((dir + "/fifo").c_str());
    for (long mode : {long(kQRP_FileMode_Read), long(kQRP_FileMode_Write), long(kQRP_FileMode_ReadWrite)})
        EXPECT_FALSE(file.Open(&spec, mode)) << mode;
}

TEST_F(TempDir, FileStreamReportsBlocks)
{
    YFileSpec spec;
    spec.SetFullPath((dir + "/stream").c_str());
    YFileStream stream;
    ASSERT_TRUE(stream.Open(&spec, kQRP_FileMode_ReadWrite));
    // The calls go through the base class, as a user of any stream would make them. Write answers
    // in blocks (1), GetLength in bytes (3).
    YStream& s = stream;
    EXPECT_EQ(s.Write("abc", 3), 1);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.SetMarker(0, kQRP_StreamFrom_Begin), 0);
}

TEST(FileSpec, PathComponents)
{
    YFileSpec spec;
    spec.SetFullPath("/x/y/a.txt");
    spec.SetFileName("b.txt");
    EXPECT_EQ(FullPath(spec), "/x/y/b.txt");
    char text[64];
    QRP_GetText(text, [&](char* t, long n) { spec.GetParentDirPath(t, n); });
    EXPECT_STREQ(text, "/x/y");
    QRP_GetText(text, [&](char* t, long n) { spec.GetFileName(t, n); });
    EXPECT_STREQ(text, "b.txt");

    // The root is its own parent and name. Doubled and trailing slashes do not count: "x//y/"
    // splits into "x" and "y". A lone name has an empty parent.
    struct {
        const char* path;
        const char* parent;
        const char* name;
    } cases[] = {{"/", "/", "/"}, {"/x", "/", "x"}, {"x//y/", "x", "y"}, {"name", "", "name"}, {"", "", ""}};
    for (const auto& c : cases) {
        spec.SetFullPath(c.path);
        QRP_GetText(text, [&](char* t, long n) { spec.GetParentDirPath(t, n); });
        EXPECT_STREQ(text, c.parent) << c.path;
        QRP_GetText(text, [&](char* t, long n) { spec.GetFileName(t, n); });
        EXPECT_STREQ(text, c.name) << c.path;
    }
}

TEST(FileSpec, Extensions)
{
    // Only what follows the last dot counts, and a dot that starts or ends the name gives no
    // extension.
    struct {
        const char* name;
        const char* extension;
    } cases[] = {{"a.txt", "txt"}, {".hidden", ""}, {"name.", ""}, {"archive.tar.gz", "gz"}, {"noext", ""}};
    YFileSpec spec;
    for (const auto& c : cases) {
        spec.SetFullPath((std::string("/d/") + c.name).c_str());
        char text[16];
        QRP_GetText(text, [&](char* t, long n) { spec.GetExtension(t, n); });
        EXPECT_STREQ(text, c.extension) << c.name;
    }
}

TEST(FileSpec, InfoBlockRoundTripAndLengthRule)
{
    YFileSpec a, b;
    a.SetFullPath("/some/where");
    const long size = a.GetFileInfoSize();
    EXPECT_EQ(size, 1025);
    // One byte more than the block and filled with 'q', so the refused call below can be seen to
    // have left the first byte alone.
    std::vector<char> info(size_t(size) + 1, 'q');
    // One byte short of the 1025 needed, so the block is refused, not cut.
    EXPECT_FALSE(a.GetFileInfo(info.data(), 1024));
    EXPECT_EQ(info[0], 'q');
    EXPECT_TRUE(a.GetFileInfo(info.data(), size));
    EXPECT_TRUE(b.SetFileInfo(info.data(), size));
    EXPECT_EQ(FullPath(b), "/some/where");
    // An unterminated block still reads as a bounded path.
    std::vector<char> junk(size_t(size), 'j');
    EXPECT_TRUE(b.SetFileInfo(junk.data(), size));
    // 1025 bytes without a terminator: the last place is kept for the 0, which leaves 1024.
    EXPECT_EQ(FullPath(b).size(), 1024u);
    b.Copy(&a);
    EXPECT_EQ(FullPath(b), "/some/where");
    b.Clear();
    EXPECT_FALSE(b.IsValid());
}

TEST_F(TempDir, FolderAndFileCreationReportExistence)
{
    YFileSpec parent, result;
    parent.SetFullPath(dir.c_str());
    // The result says whether the folder exists after the call. With the create flag off the path
    // is still filled in, but nothing is made on disk.
    EXPECT_FALSE(YFileSpec::CreateFolderSpec(&parent, &result, "sub", false));
    EXPECT_EQ(FullPath(result), dir + "/sub");
    EXPECT_FALSE(fs::exists(dir + "/sub"));
    EXPECT_TRUE(YFileSpec::CreateFolderSpec(&parent, &result, "sub", true));
    EXPECT_TRUE(fs::is_directory(dir + "/sub"));
    EXPECT_TRUE(YFileSpec::CreateFolderSpec(&parent, &result, "sub", true)); // exists already
    EXPECT_FALSE(YFileSpec::CreateFolderSpec(&parent, &result, "a/b", true)); // no intermediate
    EXPECT_FALSE(YFileSpec::CreateFolderSpec(&parent, &result, "..", true));

    Write("keep", 3);
    EXPECT_TRUE(YFileSpec::CreateFileSpec(&parent, &result, "keep", true));
    EXPECT_EQ(fs::file_size(dir + "/keep"), 3u); // never truncated
    EXPECT_TRUE(YFileSpec::CreateFileSpec(&parent, &result, "new", true));
    EXPECT_EQ(fs::file_size(dir + "/new"), 0u);
    // Relies on "sub" having been made as a folder earlier in this test.
    EXPECT_FALSE(YFileSpec::CreateFileSpec(&parent, &result, "sub", true)); // a folder
}

// Plays the user of the file panels: a null answer is a cancel, any other text is the chosen path.
// What the panels were asked is copied into strings, so it can be checked after the call.
struct ScriptedPanels : YFileDialogProvider {
    bool RunOpenPanel(const char* directory, const char* file, const char* const* types, long numTypes,
                      char* chosen, long length) override
    {
        askedDirectory = directory;
        askedFile = file;
        askedTypes.assign(types, types + numTypes);
        QRP_CopyText(chosen, length, answer);
        return answer != nullptr;
    }
    bool RunSavePanel(const char* directory, const char* const* types, long numTypes, char* chosen,
                      long length) override
    {
        askedDirectory = directory;
        askedTypes.assign(types, types + numTypes);
        QRP_CopyText(chosen, length, answer);
        return answer != nullptr;
    }
    const char* answer = nullptr;
    std::string askedDirectory, askedFile;
    std::vector<std::string> askedTypes;
};

TEST(FileDialogs, PanelsGoThroughTheProvider)
{
    YFileSpec spec;
    spec.SetFullPath("/presets/old.zbd");
    QRP_FileDialogInfo info = {};
    // Each extension list ends with a null pointer; the lists of all filters are joined in order
    // into one.
    const char* spot[] = {"zbd", nullptr};
    const char* text[] = {"txt", "text", nullptr};
    QRP_FileDialogFilter filters[3] = {};
    filters[0].extensions = spot;
    filters[2].extensions = text; // filters[1] has no list and is skipped
    info.filters = filters;
    info.numFilters = 3;

    EXPECT_FALSE(YFileSpec::OpenDialog(nullptr, &spec, info)); // no provider: cancelled
    ScriptedPanels panels;
    YFileSpec::SetFileDialogProvider(&panels);
    // The provider's answer is still null, so the panel counts as cancelled and the spec must keep
    // its old path.
    EXPECT_FALSE(YFileSpec::OpenDialog(nullptr, &spec, info));
    EXPECT_EQ(FullPath(spec), "/presets/old.zbd");
    EXPECT_EQ(panels.askedDirectory, "/presets");
    EXPECT_EQ(panels.askedFile, "old.zbd");
    EXPECT_EQ(panels.askedTypes, (std::vector<std::string>{"zbd", "txt", "text"}));

    panels.answer = "/presets/new.zbd";
    EXPECT_TRUE(YFileSpec::SaveDialog(nullptr, &spec, info));
    EXPECT_EQ(FullPath(spec), "/presets/new.zbd");
    info.numFilters = 0;
    EXPECT_TRUE(YFileSpec::OpenDialog(nullptr, &spec, info));
    EXPECT_TRUE(panels.askedTypes.empty());
    // The slot is static and panels is a local, so leaving it set would give later tests a
    // dangling pointer.
    YFileSpec::SetFileDialogProvider(nullptr);
}

TEST(Library, LoaderLoadsNothing)
{
    YLibrary library;
    YFileSpec spec;
    // Names a real library on Debian-style x86-64 systems, so there the refusal does not come from
    // a missing file.
    spec.SetFullPath("/lib/x86_64-linux-gnu/libc.so.6");
    EXPECT_FALSE(library.Load(&spec));
    EXPECT_FALSE(library.IsLoad());
    EXPECT_FALSE(library.Free());
    EXPECT_EQ(library.GetProcAddress("printf"), nullptr);
}

TEST(StringConv, Utf8ToUtf16)
{
    CStringToUniCharacters empty("");
    EXPECT_EQ(empty.GetLength(), 0);
    // The byte FF never occurs in UTF-8. One bad byte empties the whole result, the good "ab"
    // included.
    CStringToUniCharacters bad("ab\xff");
    EXPECT_EQ(bad.GetLength(), 0);
    EXPECT_EQ(bad.GetUniCharacters(), nullptr);
    // C0 AF is a two-byte form of "/", which fits in one byte; UTF-8 forbids such overlong forms.
    CStringToUniCharacters overlong("\xc0\xaf");
    EXPECT_EQ(overlong.GetLength(), 0);
    CStringToUniCharacters text("a\xc3\xa9\xf0\x9f\x8e\xb5"); // a, e acute, U+1F3B5
    // 1 + 1 + 2 units, as the last character needs a surrogate pair. An assert, because the
    // indexing below needs the buffer.
    ASSERT_EQ(text.GetLength(), 4);
    EXPECT_EQ(text.GetUniCharacters()[1], 0xE9);
    // 1F3B5 less 10000 is F3B5; its top ten bits are 3C, which gives the high surrogate D83C.
    EXPECT_EQ(text.GetUniCharacters()[2], 0xD83C);
    EXPECT_EQ(text.GetUniCharacters()[4], 0);
}

TEST(StringConv, Utf16ToUtf8IsComposed)
{
    // "e" and a combining acute accent, two units that compose to the single U+00E9.
    const UniChar decomposed[] = {0x65, 0x301};
    UniCharactersToCString c(decomposed, 2);
    EXPECT_EQ(c.GetLength(), 1);
    EXPECT_STREQ(c.GetCString(), "\xc3\xa9");
    const UniChar lone[] = {0x41, 0xD800, 0x42};
    UniCharactersToCString l(lone, 3);
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_STREQ(l.GetCString(), "A\xef\xbf\xbd" "B");
    std::vector<UniChar> many(3000, 0x41);
    UniCharactersToCString m(many.data(), many.size());
    EXPECT_EQ(m.GetLength(), 1024);
    EXPECT_EQ(std::strlen(m.GetCString()), 1024u);
}

} // namespace
