// Preset files of the host: the file system keeps every path inside the data
// folder and replaces a file only when it was written whole; the preset
// browser lists its folder, loads a pick through its select client, goes
// back on reset, refuses unsafe names and keeps the old file when a save
// fails; the Qt front-end shows it in a window.
#include "QtTestApp.h"
#include "TestHost.h"

#include "PresetBrowser.h"
#include "PresetFileBytes.h"
#include "PresetBrowserWidget.h"
#include "QtPresenter.h"
#include "Text.h"

#include "ZQ_Aurel/AurelClassIds.h"
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "sdk/base/core/uidtext.h"
#include "sdk/base/streams/memorystream.h"
#include "sdk/base/streams/presetfile.h"

#include <QListWidget>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace stavio_test {

namespace {

// Relative to the data folder. The browser gets it as it stands, folder() puts the data path
// before it, and the expected "create" and "apply" entries are built from it.
const char* const kLocation = "Presets/QPX Presets/Vendor/Strip";

// A file that cannot be opened reads as an empty string, so comparing with non-empty contents also
// proves that the file is there.
std::string readAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes straight to the disk, past the host's file system, and replaces what was there. It makes
// no folders, so makeFolder() has to come first for files in folder().
void writeFile(const std::string& file, const std::string& data)
{
    std::ofstream(file, std::ios::binary) << data;
}

// The component state of a whole preset file; empty for any other bytes.
std::string stateIn(const std::string& bytes)
{
    IPtr<Qpx::MemoryStream> stream(new Qpx::MemoryStream(std::vector<char>(bytes.begin(), bytes.end())), false);
    Qpx::PresetFile file(stream);
    // The chunk list has to be read before an entry can be looked up. The entry's offset and size
    // count from the start of the file, so they cut the state straight out of the same bytes.
    const Qpx::PresetFile::Entry* state = file.readChunkList() ? file.getEntry(Qpx::componentState) : nullptr;
    return state ? bytes.substr(size_t(state->offset), size_t(state->size)) : std::string();
}

// A preset file of the fake pane's plug-in holding value, as it writes one.
const char* const kFakeClass = "00000000000000000000000000000001";
// Both the files the tests lay out and those FakePane::create writes come from here, so a saved
// file can be compared byte for byte with preset(value).
std::string preset(const std::string& value)
{
    return presettest::presetOf(kFakeClass, value);
}

// lstat does not follow a link, so a link whose target is gone still counts as existing. Any
// failure of the call counts as absent.
bool exists(const std::string& file)
{
    struct stat st;
    return ::lstat(file.c_str(), &st) == 0;
}

// The text goes into the path without a check here, which lets the tests hand the file system
// paths it has to refuse.
IPtr<IPath> pathOf(const std::string& text)
{
    return IPtr<IPath>(new HostPath(text), false);
}

// Both clients of a pane, as a plug-in would be: a preset file holds its
// value as text, written through the host's file system.
class FakePane final : public StMedia::IMediaSelectClient, public StMedia::IMediaCreateClient {
public:
    // The file system is borrowed from the host and has to outlive the pane's calls.
    explicit FakePane(IFileSystem* files) : files(files) {}

    // The caller gets a clone of its own to release, never the pane's path itself. The answer is
    // null as long as nothing was applied or created.
    IPath* getCurrentPath() override
    {
        IPath* copy = nullptr;
        if (current)
            current->clone(&copy);
        return copy;
    }
    // Saves the value and path that reset() puts back. It has to run once, before the first pick
    // of a session: a second call after a pick would save the picked preset instead of the state
    // before it.
    ResultCode beforeSelect() override
    {
        calls.push_back("beforeSelect");
        kept = value;
        keptPath = current;
        return resultOk;
    }
    // The call is recorded before anything can fail, so refused loads show up in calls too. The
    // value and the current path change only after the state was read, so a failed load leaves the
    // pane as it was.
    ResultCode apply(IPath* path) override
    {
        calls.push_back(std::string("apply ") + path->getText());
        IBStream* s = nullptr;
        if (files->openStream(path, kFileRead, &s) != resultOk)
            return resultFalse;
        // The read takes at most 1023 bytes, so the presets of these tests have to be smaller than
        // that.
        char buffer[1024] = {};
        int32 n = 0;
        // The result is not looked at because a file shorter than the buffer gives resultFalse
        // even though its bytes arrived. The count in n says how much to use.
        s->read(buffer, sizeof buffer - 1, &n);
        files->closeStream(s);
        s->release();
        // As a plug-in: only the state of a whole preset file is taken.
        const std::string state = stateIn(std::string(buffer, size_t(n)));
        // Bytes that are no whole preset and a whole preset with an empty state both end here. The
        // second case is how a test gets a sound file that the plug-in refuses.
        if (state.empty())
            return resultFalse;
        value = state;
        current = pathOf(path->getText());
        return resultOk;
    }
    // Leaves the saved value and path in place and does not check that beforeSelect() ran. Keeping
    // track of the session is the browser's part.
    ResultCode reset() override
    {
        calls.push_back("reset");
        value = kept;
        current = keptPath;
        return resultOk;
    }
    // Writes the value in pieces and closes the stream even when a piece
    // failed: the host must not put a broken file in place.
    ResultCode create(IPath* path, StMedia::IAttributes* attributes) override
    {
        calls.push_back(std::string("create ") + path->getText());
        attributes->setAttribute("PlugInName", FVariant("Strip"), StMedia::kAttributeCopy);
        IBStream* s = nullptr;
        if (files->createStream(path, kFileWrite, &s) != resultOk)
            return resultFalse;
        bool written = true;
        const std::string bytes = preset(value);
        // Pieces of four bytes let a space limit strike in the middle of a file: ten bytes go out
        // as 4, 4 and 2. The write stands before "&& written" so that the later pieces are still
        // sent after one has failed; the other way round the loop would skip them.
        for (size_t at = 0; at < bytes.size(); at += 4) {
            std::string piece = bytes.substr(at, 4);
            written = s->write(&piece[0], int32(piece.size()), nullptr) == resultOk && written;
        }
        // Closed whatever the writes gave, since the close is what puts a file in place. The file
        // system has to remember the failed piece and refuse here, even if later pieces went
        // through.
        const bool closed = files->closeStream(s) == resultOk;
        s->release();
        if (!written || !closed)
            return resultFalse;
        current = pathOf(path->getText());
        return resultOk;
    }
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    // The counts are constant because the test's unique_ptr owns the pane; a release() must not
    // delete it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    IFileSystem* files;
    std::string value = "initial", kept;
    IPtr<IPath> current, keptPath;
    std::vector<std::string> calls;
};

} // namespace

// Starts a host on a data folder inside the test's temporary one and makes a browser and a fake
// pane for it. The two are not joined until connect(), so a test can first look at a browser
// without clients or location.
class PresetBrowserTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // The folder has to be in the options before start(), as the host is made from them.
        data = dir.file("data");
        options.dataFolder = data;
        start();
        files = host->getFileSystem();
        void* obj = nullptr;
        ASSERT_EQ(host->createHostObject(StMedia::IMediaPresetCtrl::iid, &obj), resultOk);
        // The void pointer holds the address of the IMediaPresetCtrl part, so it has to be cast
        // back to exactly that type before the step down to PresetBrowser. A direct cast could
        // give a wrong address when the class has several bases.
        browser = IPtr<PresetBrowser>(static_cast<PresetBrowser*>(static_cast<StMedia::IMediaPresetCtrl*>(obj)), false);
        pane.reset(new FakePane(files));
    }
    void TearDown() override
    {
        // The clients are taken off while the pane still exists, and the browser is let go before
        // the base class takes the host down. The browser is null when SetUp() stopped early,
        // since TearDown() runs even then.
        if (browser) {
            browser->setSelectClient(nullptr);
            browser->setCreateClient(nullptr);
        }
        browser = nullptr;
        HostTest::TearDown();
    }
    void connect()
    {
        browser->setSelectClient(pane.get());
        browser->setCreateClient(pane.get());
        browser->setPresetLocation(toText16(kLocation).c_str());
        browser->setIdentityKey("PX512HardwarePaneVendor/Strip");
    }
    std::string folder() { return data + "/" + kLocation; }
    void makeFolder()
    {
        // The quotes are needed because the location has a space in it, in "QPX Presets".
        ASSERT_EQ(std::system(("mkdir -p '" + folder() + "'").c_str()), 0);
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (auto& e : browser->list())
            out.push_back(e.name);
        return out;
    }
    // Files of a folder, hidden ones too (left-over temporaries), sorted.
    static std::vector<std::string> everyFile(const std::string& at)
    {
        std::vector<std::string> out;
        // A folder that cannot be opened gives an empty list. readdir promises no order, hence the
        // sort before lists are compared.
        if (DIR* d = ::opendir(at.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    out.push_back(e->d_name);
            ::closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string data;
    // Belongs to the host, so it is stale once the host is stopped. A test that restarts the host
    // has to ask the new one for its file system.
    HostFileSystem* files = nullptr;
    IPtr<PresetBrowser> browser;
    std::unique_ptr<FakePane> pane;
};

TEST_F(PresetBrowserTest, TheFileSystemKeepsEveryPathInsideTheDataFolder)
{
    makeFolder();
    writeFile(dir.file("outside.txt"), "secret");
    // The link points to the parent of the data folder, so "Presets/Link/outside.txt" looks like
    // an inner path but leads to the file beside the data folder.
    ASSERT_EQ(::symlink(dir.path.c_str(), (data + "/Presets/Link").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("outside.txt").c_str(), (folder() + "/Linked.qpxpreset").c_str()), 0);

    const char* refused[] = {
        "",
        "/etc/passwd",
        "../outside.txt",
        "..",
        "Presets/../../outside.txt",
        "Presets/./x",
        "Presets/Link/outside.txt",        // a link out of the folder
        "Presets/Link/new.qpxpreset",
        "Presets/QPX Presets/Vendor/Strip/Linked.qpxpreset",  // a linked file
        "Presets/line\nbreak",
        "Presets/bell\x07",
    };
    // Lists the folder around the data folder, where "Presets/Link/new.qpxpreset" would land if
    // the link were followed. The same list afterwards shows that no such file was made.
    const std::vector<std::string> before = everyFile(dir.path);
    IBStream* s = nullptr;
    for (const char* p : refused) {
        // A pointer that is not null, and never used as one, shows that a refused call sets the
        // result to null instead of leaving it alone.
        s = reinterpret_cast<IBStream*>(1);
        EXPECT_NE(files->openStream(pathOf(p), kFileRead, &s), resultOk) << p;
        EXPECT_EQ(s, nullptr) << p;
        s = reinterpret_cast<IBStream*>(1);
        EXPECT_NE(files->createStream(pathOf(p), kFileWrite, &s), resultOk) << p;
        EXPECT_EQ(s, nullptr) << p;
        std::string resolved, why;
        EXPECT_FALSE(files->resolve(p, resolved, why)) << p;
        EXPECT_FALSE(why.empty()) << p;
    }
    EXPECT_EQ(readAll(dir.file("outside.txt")), "secret");
    EXPECT_EQ(everyFile(dir.path), before);

    // Modes must match the call.
    EXPECT_EQ(files->createStream(pathOf("a"), kFileRead, &s), invalidArgument);
    // The path "a" is a plain inner one, so it is the mode that is refused: openStream only reads
    // and createStream only writes.
    EXPECT_EQ(files->openStream(pathOf("a"), kFileWrite, &s), invalidArgument);
}

TEST_F(PresetBrowserTest, AWrittenFileAppearsOnlyWholeAtClose)
{
    const std::string file = data + "/Presets/new/deep/one.qpxpreset";
    IBStream* s = nullptr;
    // The doubled slash counts as one, and the folders "new" and "deep" do not exist yet: the file
    // system makes them itself.
    ASSERT_EQ(files->createStream(pathOf("Presets//new/deep/one.qpxpreset"), kFileWrite, &s), resultOk);
    EXPECT_EQ(s->write(const_cast<char*>("0123456789"), 10, nullptr), resultOk);
    // Going back to position 2 and writing two bytes replaces "23" and keeps the rest, so
    // "0123456789" becomes "01ab456789". The stream is not cut at the last write.
    EXPECT_EQ(s->seek(2, IBStream::kIBSeekSet, nullptr), resultOk);
    EXPECT_EQ(s->write(const_cast<char*>("ab"), 2, nullptr), resultOk);
    EXPECT_FALSE(exists(file)) << "nothing on disk before the close";
    EXPECT_EQ(files->closeStream(s), resultOk);
    // The test still holds its reference, so the pointer is valid here. What is over is the file
    // system's record of the stream as open.
    EXPECT_EQ(files->closeStream(s), invalidArgument) << "closed once";
    s->release();
    EXPECT_EQ(readAll(file), "01ab456789");

    ASSERT_EQ(files->openStream(pathOf("Presets/new/deep/one.qpxpreset"), kFileRead, &s), resultOk);
    char buffer[16] = {};
    int32 n = 0;
    // Sixteen bytes are asked for and ten are there: a short read gives resultFalse, yet the
    // buffer and the count are good.
    EXPECT_EQ(s->read(buffer, 16, &n), resultFalse);
    EXPECT_EQ(std::string(buffer, size_t(n)), "01ab456789");
    EXPECT_EQ(s->write(buffer, 1, nullptr), invalidArgument) << "a read stream writes nothing";
    EXPECT_EQ(files->closeStream(s), resultOk);
    s->release();

    // Dropped, discarded or broken writes leave the old file, and no
    // temporary file behind.
    ASSERT_EQ(files->createStream(pathOf("Presets/new/deep/one.qpxpreset"), kFileWrite, &s), resultOk);
    s->write(const_cast<char*>("dropped"), 7, nullptr);
    // Released without a close, the write is dropped: only closeStream() may replace the file.
    s->release();
    ASSERT_EQ(files->createStream(pathOf("Presets/new/deep/one.qpxpreset"), kFileWrite, &s), resultOk);
    s->write(const_cast<char*>("discarded"), 9, nullptr);
    EXPECT_EQ(files->discardStream(s), resultOk);
    EXPECT_EQ(files->closeStream(s), invalidArgument);
    s->release();
    files->setSpaceLimit(4);
    ASSERT_EQ(files->createStream(pathOf("Presets/new/deep/one.qpxpreset"), kFileWrite, &s), resultOk);
    EXPECT_EQ(s->write(const_cast<char*>("too long"), 8, nullptr), resultFalse);
    // With a limit of 4 the eight bytes fail, but these two fit and succeed. The close still has
    // to fail, or a file holding only "ok" would replace the good one.
    EXPECT_EQ(s->write(const_cast<char*>("ok"), 2, nullptr), resultOk);
    EXPECT_EQ(files->closeStream(s), resultFalse);
    s->release();
    EXPECT_EQ(readAll(file), "01ab456789");
    // everyFile() lists hidden names too, so a left-over temporary would show whatever its name.
    EXPECT_EQ(everyFile(data + "/Presets/new/deep"), std::vector<std::string>{"one.qpxpreset"});

    // A stream of someone else is not this file system's to close.
    IPtr<IBStream> foreign;
    {
        void* obj = nullptr;
        ASSERT_EQ(host->createHostObject(IBStream::iid, &obj), resultOk);
        foreign = IPtr<IBStream>(static_cast<IBStream*>(obj), false);
    }
    // This stream was made by the host on its own and not by openStream() or createStream(), so
    // the file system has no record of it.
    EXPECT_EQ(files->closeStream(foreign), invalidArgument);
}

TEST_F(PresetBrowserTest, TheDataFolderFollowsXdgDataHome)
{
    stop();
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, because the text getenv points to may not outlast a change of the
    // variable.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    // An empty folder in the options makes the host choose its own, so the variable has to be set
    // before start().
    options.dataFolder.clear();
    start();
    EXPECT_EQ(host->getFileSystem()->getRoot(), dir.path + "/Stavio");
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(PresetBrowserTest, TheBrowserListsItsFolderAndAppliesAPick)
{
    EXPECT_TRUE(browser->list().empty()) << "no location yet";
    connect();
    EXPECT_TRUE(browser->list().empty()) << "no folder yet";
    makeFolder();
    writeFile(folder() + "/Warm.qpxpreset", preset("warm"));
    writeFile(folder() + "/Bright.qpxpreset", preset("bright"));
    writeFile(folder() + "/notes.txt", "not a preset");
    writeFile(folder() + "/.hidden.qpxpreset", preset("hidden"));
    ASSERT_EQ(::mkdir((folder() + "/Folder.qpxpreset").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((folder() + "/Warm.qpxpreset").c_str(), (folder() + "/Link.qpxpreset").c_str()), 0);
    // Left out are the other file type, the hidden file, the folder that is named like a preset
    // and the link, even though its target is a listed preset. The names come sorted: Warm was
    // written first but stands last.
    EXPECT_EQ(names(), (std::vector<std::string>{"Bright", "Warm"}));
    EXPECT_EQ(browser->currentName(), "");

    FUnknown* view = nullptr;
    EXPECT_EQ(browser->createView("editor", nullptr, &view), resultFalse);
    ASSERT_EQ(browser->createView("presets", nullptr, &view), resultOk);
    FUnknownPtr<PresetBrowserView> presets(view);
    // presets holds a reference of its own, so the one createView() gave is returned here.
    view->release();
    ASSERT_TRUE(presets);
    EXPECT_EQ(presets->getBrowser(), browser.get());

    std::string error;
    ASSERT_TRUE(browser->pick("Warm", error)) << error;
    ASSERT_TRUE(browser->pick("Bright", error)) << error;
    EXPECT_EQ(pane->value, "bright");
    EXPECT_EQ(browser->currentName(), "Bright");
    const std::string warm = std::string("apply ") + kLocation + "/Warm.qpxpreset";
    const std::string bright = std::string("apply ") + kLocation + "/Bright.qpxpreset";
    // Two picks in a row ask beforeSelect only once. That is why reset() below goes back to
    // "initial" and not to "warm".
    EXPECT_EQ(pane->calls, (std::vector<std::string>{"beforeSelect", warm, bright}));

    // Only listed presets can be picked.
    pane->calls.clear();
    // Names are looked up in the list and not joined to the folder, so "../Warm" finds nothing,
    // and neither do the entries the list leaves out.
    for (const char* name : {"Missing", "notes", ".hidden", "Link", "Folder", "../Warm"})
        EXPECT_FALSE(browser->pick(name, error)) << name;
    EXPECT_TRUE(pane->calls.empty());

    ASSERT_TRUE(browser->reset(error)) << error;
    EXPECT_EQ(pane->value, "initial");
    EXPECT_EQ(browser->currentName(), "");
    EXPECT_FALSE(browser->reset(error)) << "the session ended";
    EXPECT_EQ(pane->calls, std::vector<std::string>{"reset"});

    // A pane that goes takes its clients along.
    browser->setSelectClient(nullptr);
    EXPECT_FALSE(browser->pick("Warm", error));
    EXPECT_EQ(browser->currentName(), "");
}

TEST_F(PresetBrowserTest, SaveRefusesUnsafeNamesAndAFailedSaveKeepsTheOldFile)
{
    connect();
    std::string error;
    const char* refused[] = {"",          "a/b",        "..",       ".",        ".hidden", "two..dots",
                             "tab\tname", "line\nbreak", "bell\x07", "del\x7F", "/abs"};
    for (const char* name : refused) {
        EXPECT_FALSE(browser->save(name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // Every character of this name is allowed, so it is the length alone that is refused.
    EXPECT_FALSE(browser->save(std::string(201, 'x'), error));
    EXPECT_TRUE(pane->calls.empty()) << "no refused name reaches the pane";
    EXPECT_FALSE(exists(data + "/Presets")) << "nothing was made";

    pane->value = "first version";
    ASSERT_TRUE(browser->save("My Preset (1)", error)) << error;
    EXPECT_EQ(pane->calls, std::vector<std::string>{std::string("create ") + kLocation + "/My Preset (1).qpxpreset"});
    EXPECT_EQ(names(), std::vector<std::string>{"My Preset (1)"});
    EXPECT_EQ(browser->currentName(), "My Preset (1)");
    const std::string file = folder() + "/My Preset (1).qpxpreset";
    EXPECT_EQ(readAll(file), preset("first version"));

    // The disk fills up halfway through the new version.
    pane->value = "a much longer second version";
    // The state alone has 28 characters, so the file cannot fit into 8 bytes and later pieces of
    // create() fail. Taking the limit off with -1 lets the same save go through.
    files->setSpaceLimit(8);
    EXPECT_FALSE(browser->save("My Preset (1)", error));
    EXPECT_NE(error.find("could not be saved"), std::string::npos) << error;
    EXPECT_EQ(readAll(file), preset("first version"));
    // Only the old file is left, with no temporary beside it.
    EXPECT_EQ(everyFile(folder()), std::vector<std::string>{"My Preset (1).qpxpreset"});
    files->setSpaceLimit(-1);
    ASSERT_TRUE(browser->save("My Preset (1)", error)) << error;
    EXPECT_EQ(readAll(file), preset("a much longer second version"));

    browser->setCreateClient(nullptr);
    EXPECT_FALSE(browser->save("Other", error));
}

// A controller that builds the browser's view for its window.
class BrowserController final : public IPlugController, public IViewBuilder {
public:
    explicit BrowserController(PresetBrowser* b) : browser(b) {}
    ResultCode getParameter(const char8*, IParameter** out) override
    {
        *out = nullptr;
        return resultFalse;
    }
    ResultCode parameterChanged(IParameter*, int32) override { return resultFalse; }
    ResultCode createView(const char8* name, void* rect, FUnknown** view) override
    {
        // Passes the window's request on, so the view is made by the browser under test and a
        // click in the window reaches the same pane as a direct pick().
        return browser->createView(name, rect, view);
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IViewBuilder>(_iid, obj, this) || queryInterfaceAs<IPlugController>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    // The controller is a plain member of BrowserWindow, so the counts are constant and release()
    // deletes nothing.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    PresetBrowser* browser;
};

// The window "KorvaneQpxEditor55" with the browser's view, opened.
class BrowserWindow {
public:
    // A step that fails leaves the window null instead of failing the test, as gtest's ASSERT
    // macros cannot be used in a constructor. Each test has to check open() right after.
    BrowserWindow(StavioHost& host, PresetBrowser* browser) : controller(browser)
    {
        void* obj = nullptr;
        if (host.createHostObject(IGuiDescription::iid, &obj) != resultOk)
            return;
        IPtr<IGuiDescription> gui(static_cast<IGuiDescription*>(obj), false);
        if (gui->createWindow("KorvaneQpxEditor55", &controller, &window) == resultOk)
            window->open();
        else
            window = nullptr;
    }
    ~BrowserWindow() { dispose(); }
    bool open() const { return window && window->isOpen(); }
    // May be called more than once: the pointer is null afterwards, so the destructor does nothing
    // after an explicit dispose. The destructor runs this before the controller goes, which the
    // window may still call until then.
    void dispose()
    {
        if (window) {
            window->dispose();
            window->release();
        }
        window = nullptr;
    }

private:
    BrowserController controller;
    IWindow* window = nullptr;
};

TEST_F(PresetBrowserTest, TheQtWindowShowsTheBrowserBesideTheEditor)
{
    // Qt needs its application object before any widget is made, and the presenter has to be set
    // before the window is created to show it.
    app();
    QtPresenter presenter(host->getAnswers());
    host->getWindows().setPresenter(&presenter);
    connect();
    makeFolder();
    writeFile(folder() + "/Warm.qpxpreset", preset("warm"));
    writeFile(folder() + "/Bright.qpxpreset", preset("bright"));

    BrowserWindow window(*host, browser.get());
    ASSERT_TRUE(window.open());
    QApplication::processEvents();  // shown once its opening call returned

    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "KorvaneQpxEditor55" && top->isVisible())
            shown = top;
    ASSERT_NE(shown, nullptr);
    auto* widget = shown->findChild<PresetBrowserWidget*>();
    ASSERT_NE(widget, nullptr);
    QListWidget* list = widget->presetList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Bright");

    // A click loads the preset and marks it.
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(pane->value, "warm");
    // The count is checked again before item 1 is fetched anew, since the click may have filled
    // the list again and an older item pointer could be stale.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(1)->font().bold());
    EXPECT_TRUE(widget->reset());
    EXPECT_EQ(pane->value, "initial");

    EXPECT_FALSE(widget->saveAs("../x"));
    // A refused save leaves its reason in the status text; the good save that follows has to clear
    // it.
    EXPECT_FALSE(widget->statusText().isEmpty());
    EXPECT_TRUE(widget->saveAs("Fresh"));
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(widget->statusText().isEmpty());

    // The window goes while its presenter is still set, and the presenter is taken off the host
    // before it leaves this scope. The host outlives both.
    window.dispose();
    host->getWindows().setPresenter(nullptr);
}

// A script saves and loads presets through an open window's browser, and
// refuses what the browser cannot do without touching the pane.
TEST_F(PresetBrowserTest, AScriptSavesAndLoadsPresetsInAWindowsBrowser)
{
    connect();
    BrowserWindow window(*host, browser.get());
    ASSERT_TRUE(window.open());

    pane->value = "saved by the script";
    Scenario saving(*host);
    saving.setLines({"save-preset KorvaneQpxEditor55 \"Script One\""});
    ASSERT_TRUE(saving.run()) << saving.getError();
    EXPECT_EQ(readAll(folder() + "/Script One.qpxpreset"), preset("saved by the script"));

    pane->value = "changed";
    // A second scenario lets the test change the pane's value between save and load, so the loaded
    // value can only have come from the file.
    Scenario loading(*host);
    loading.setLines({"load-preset KorvaneQpxEditor55 \"Script One\""});
    ASSERT_TRUE(loading.run()) << loading.getError();
    EXPECT_EQ(pane->value, "saved by the script");

    pane->calls.clear();
    // Each pair is a script line and a part of the refusal it has to give. The calls were cleared
    // just before, so the check below covers these lines only.
    expectRefused(*host, {
        {"save-preset KorvaneQpxEditor55", "wrong number of arguments"},
        {"load-preset KorvaneQpxEditor55 a b", "wrong number of arguments"},
        {"save-preset Nowhere x", "no open window Nowhere"},
        {"save-preset KorvaneQpxEditor55 ../x", "may not"},
        {"save-preset KorvaneQpxEditor55 \"\"", "needs a name"},
        {"load-preset KorvaneQpxEditor55 Missing", "no preset \"Missing\""},
        {"load-preset KorvaneQpxEditor55 ../Script", "no preset"},
    });
    EXPECT_TRUE(pane->calls.empty()) << "nothing refused reaches the pane";
}

} // namespace stavio_test

namespace stavio_test {

namespace {

// A preset file of the class whose id text is given, holding the id text as
// its state.
std::string presetOf(const char* idText, const std::string& state)
{
    // Room for the 32 hex digits toString() writes and the closing null.
    char id[33];
    FUID(uidTextWord(idText, 0), uidTextWord(idText, 1), uidTextWord(idText, 2), uidTextWord(idText, 3)).toString(id);
    return presettest::presetOf(id, state);
}
// With the id as state, the pane's value after a load tells which class of file was loaded.
std::string presetHeader(const char* idText)
{
    return presetOf(idText, idText);
}

// Sets a variable for the life of the object and then puts the old value back, so an early return
// from a failed ASSERT cannot leak it into other tests. A variable that was unset before is unset
// again, not left empty.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        saved = old ? old : "";
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had)
            ::setenv(name, saved.c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; string literals do.
    const char* name;
    std::string saved;
    bool had;
};

} // namespace

// A mono strip's pane lists, after its own presets, the stereo pane's and
// those in the mixer's preset folder of the strip (its effect window's
// working folder), of the classes a strip loads only; any preset file can be
// loaded by its path, and the next file dialog starts where it was found.
TEST_F(PresetBrowserTest, AStripsPaneListsTheOtherWidthsAndTheMixersPresetsAndLoadsAnyFile)
{
    const std::string base = "Presets/QPX Presets/Korvane Audio Corporation/";
    const std::string mono = data + "/" + base + "ZQ Ch Strip [m]", stereo = data + "/" + base + "ZQ Ch Strip [s]";
    const std::string mixer = dir.file("mixer presets"), elsewhere = dir.file("elsewhere");
    for (const std::string& f : {mono, stereo, mixer, elsewhere, dir.file("config/Korvane")})
        ASSERT_EQ(std::system(("mkdir -p '" + f + "'").c_str()), 0) << f;
    const ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    // Two effects have a working folder here, and only the FX0 one is expected to count for the
    // strip: "Picked" in the other folder must not be listed. Each doubled backslash is a single
    // one in the file.
    writeFile(dir.file("config/Korvane/mixDeck ZQ640.conf"),
              "[General]\nWorkingFolder=/nowhere\n\n[FX]\nAURELX\\WorkingFolder0=" + elsewhere +
                  "\nFX0\\WorkingFolder0=" + mixer + "\nFX0\\x=10\n");
    writeFile(mono + "/Own.qpxpreset", presetOf(DoDevazClassIds::kMonoPresetId, "own"));
    writeFile(stereo + "/Wide.qpxpreset", presetHeader(DoDevazClassIds::kStereoPresetId));
    // The folder does not decide what is listed: this file lies among the strip's presets but is
    // of another class, so it has to be left out.
    writeFile(stereo + "/Hall in the strip's folder.qpxpreset", presetHeader(AurelClassIds::kRevHallPresetId));
    writeFile(mixer + "/From Mixer.qpxpreset", presetHeader(DoDevazClassIds::kMonoPresetId));
    writeFile(mixer + "/Cathedral.qpxpreset", presetHeader(AurelClassIds::kRevHallPresetId));
    writeFile(mixer + "/Broken.qpxpreset", "not a preset");
    writeFile(mixer + "/Notes.txt", presetHeader(DoDevazClassIds::kMonoPresetId));
    // Opening a FIFO to read waits until something opens it to write, so a browser that simply
    // opened every name with the right ending would hang here.
    ASSERT_EQ(::mkfifo((mixer + "/Pipe.qpxpreset").c_str(), 0600), 0);
    // Cut short, as an interrupted copy leaves a file: in each place.
    const std::string whole = presetHeader(DoDevazClassIds::kMonoPresetId);
    // The cut takes the last 30 bytes, and with them the list of contents that stands at the end
    // of a preset file.
    for (const std::string& f : {mono + "/Cut.qpxpreset", stereo + "/Cut.qpxpreset", mixer + "/Cut.qpxpreset"})
        writeFile(f, whole.substr(0, whole.size() - 30));
    writeFile(elsewhere + "/Picked.qpxpreset", presetOf(DoDevazClassIds::kMonoPresetId, "picked"));

    browser->setSelectClient(pane.get());
    browser->setPresetLocation(toText16(base + "ZQ Ch Strip [m]").c_str());
    // The pane's own presets come first under their plain names, then the other width's and the
    // mixer's with their source in brackets, which also keeps equal names apart.
    EXPECT_EQ(names(), (std::vector<std::string>{"Own", "Wide (ZQ Ch Strip [s])", "From Mixer (mixDeck ZQ640)"}));
    EXPECT_EQ(browser->loadFolder(), mixer) << "the first file dialog starts in the mixer's folder";

    std::string error;
    ASSERT_TRUE(browser->pick("From Mixer (mixDeck ZQ640)", error)) << error;
    EXPECT_EQ(pane->value, DoDevazClassIds::kMonoPresetId);
    EXPECT_EQ(browser->currentName(), "From Mixer (mixDeck ZQ640)");
    ASSERT_TRUE(browser->pick("Wide (ZQ Ch Strip [s])", error)) << error;
    EXPECT_EQ(pane->value, DoDevazClassIds::kStereoPresetId);

    ASSERT_TRUE(browser->load(elsewhere + "/Picked.qpxpreset", error)) << error;
    EXPECT_EQ(pane->value, "picked");
    // A file loaded by its path moves the start of the next dialog to its folder, ahead of the
    // mixer's.
    EXPECT_EQ(browser->loadFolder(), elsewhere);
    EXPECT_FALSE(browser->load("relative.qpxpreset", error));
    EXPECT_FALSE(browser->load(mixer + "/Pipe.qpxpreset", error)) << "a FIFO is not waited on";
    EXPECT_EQ(pane->value, "picked");
    // Every refusal says why.
    struct Refusal {
        std::string file;
        const char* text;
    };
    const Refusal refusals[] = {
        {mixer + "/Cut.qpxpreset",
         "the preset \"Cut.qpxpreset\" could not be loaded: the file is cut short (it ends before its list of contents)"},
        {mixer + "/Broken.qpxpreset", "the preset \"Broken.qpxpreset\" could not be loaded: the file is no preset file"},
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(browser->load(r.file, error)) << r.file;
        EXPECT_EQ(error, r.text);
    }
    // One listed, then cut short before it is picked.
    writeFile(mono + "/Own.qpxpreset", whole.substr(0, 50));
    // The pick reads the file again, so a preset that was whole when listed is still refused, with
    // the reason for its present bytes.
    EXPECT_FALSE(browser->pick("Own", error));
    EXPECT_EQ(error, "the preset \"Own\" could not be loaded: the file is cut short (it ends before its list of contents)");
    // Whole, but its state refused by the plug-in.
    writeFile(mono + "/Own.qpxpreset", presetOf(DoDevazClassIds::kMonoPresetId, ""));
    // The file passes the browser's own checks and reaches the pane, whose apply() refuses an
    // empty state. That is why the message names the effect and not the file.
    EXPECT_FALSE(browser->pick("Own", error));
    EXPECT_EQ(error, "the preset \"Own\" could not be loaded: the effect refused the settings it holds");
    EXPECT_EQ(pane->value, "picked");
    writeFile(mono + "/Own.qpxpreset", presetOf(DoDevazClassIds::kMonoPresetId, "own"));
    // Picks from three folders and a load by path all belong to one session, so a single reset
    // goes back to the value before the first of them.
    ASSERT_TRUE(browser->reset(error)) << error;
    EXPECT_EQ(pane->value, "initial");

    // Without a stored folder the mixer keeps its presets in the documents
    // folder.
    writeFile(dir.file("config/Korvane/mixDeck ZQ640.conf"), "[FX]\nFX0\\WorkingFolder0=/no/such/folder\n");
    const ScopedEnv documents("XDG_DOCUMENTS_DIR", mixer);
    EXPECT_EQ(browser->loadFolder(), mixer) << "the last folder a file was picked in";
    // The stored folder does not exist, so the mixer's presets are now found through the documents
    // folder. The browser was not made anew: list() looks at the settings again on each call.
    EXPECT_EQ(names(), (std::vector<std::string>{"Own", "Wide (ZQ Ch Strip [s])", "From Mixer (mixDeck ZQ640)"}));
    browser->setSelectClient(nullptr);
}

} // namespace stavio_test
