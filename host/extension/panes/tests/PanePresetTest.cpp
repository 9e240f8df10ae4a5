// Presets of a hosted effect: files through the host's file system carrying
// the preset class id, foreign files refused, the snapshot and its path, the
// pane as the host preset browser's clients, and the browser in the pane's
// editor window.
#include "PaneHostFixture.h"

#include "CustomPanePlugin.h"
#include "PaneClassIds.h"
#include "PresetClasses.h"
#include "PresetBrowser.h"
#include "Text16.h"

#include "sdk/base/streams/presetfile.h"
#include "sdk/component/editcontroller.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace panetest {

namespace {

// Saves, loads and restores the state of a hosted effect through real files in a temporary folder,
// then does the same through the host's preset browser. An edit sets the controller and, on the
// idle call, the processor, whose report comes back as parameter 100, so both halves can be
// compared after each load. The vendor and effect names set on the plug-in form the folder that
// path() and the browser use. Where a test must see what the pane tells the browser, a recording
// browser is handed out by a substitute host context; elsewhere the host's own browser is used.
const char* const kVendor = "Korvane Audio Corporation";
// Relative to the host's data folder, with one level for the vendor and one for the effect.
const std::string kLocation = std::string("Presets/QPX Presets/") + kVendor + "/" + kChannelStripMonoName;

std::string readAll(const std::string& file)
{
    // Read as binary, so the bytes compare exactly. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string idText(const TUID id)
{
    // Room for 32 characters of id text and the ending zero.
    char text[33];
    FUID(id).toString(text);
    return text;
}

// A preset browser that records what the pane hands it.
class RecordingPresetCtrl final : public StMedia::IMediaPresetCtrl {
public:
    // Notes the request and builds nothing, so the pane has to pass on the failure.
    ResultCode createView(const char8* name, void*, FUnknown** view) override
    {
        views.push_back(name ? name : "");
        *view = nullptr;
        return resultFalse;
    }
    ResultCode setCreateClient(StMedia::IMediaCreateClient* c) override
    {
        // Kept as bare pointers without a reference, null included, so a test can see when the
        // pane takes itself back.
        createClients.push_back(c);
        return resultOk;
    }
    ResultCode setSelectClient(StMedia::IMediaSelectClient* c) override
    {
        selectClients.push_back(c);
        return resultOk;
    }
    ResultCode setPresetLocation(const char16* location) override
    {
        locations.push_back(utf8Of(location));
        return resultOk;
    }
    ResultCode setIdentityKey(const char8* key) override
    {
        // Keeps a null key apart from an empty one.
        keys.push_back(key ? key : "(null)");
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<StMedia::IMediaPresetCtrl>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

    std::vector<std::string> views, locations, keys;
    std::vector<StMedia::IMediaCreateClient*> createClients;
    std::vector<StMedia::IMediaSelectClient*> selectClients;
    // The first reference belongs to the test, which also reads the count to see whether the pane
    // gave its own back.
    int32 refCount = 1;
};

// A host context that hands out the recording browser (or no host classes
// at all) and everything else from the host.
class BrowserContext final : public IHostClasses {
public:
    BrowserContext(IHostClasses* host, RecordingPresetCtrl* ctrl) : host(host), ctrl(ctrl) {}
    ResultCode createHostObject(const TUID _iid, void** obj) override
    {
        if (FUID(_iid) == StMedia::IMediaPresetCtrl::iid) {
            // Counts requests, to show whether the pane keeps the browser it got or asks again.
            ++asked;
            // The caller takes over one reference, as with the objects the host creates.
            ctrl->addRef();
            *obj = static_cast<StMedia::IMediaPresetCtrl*>(ctrl);
            return resultOk;
        }
        return host->createHostObject(_iid, obj);
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        // Switched off, the context answers no interface at all, and the pane has no way to reach
        // the host's classes.
        if (withClasses && (queryInterfaceAs<IHostClasses>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this)))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return 2; }  // lives on the test's stack
    uint32 release() override { return 1; }

    IHostClasses* host;
    RecordingPresetCtrl* ctrl;
    bool withClasses = true;
    int asked = 0;
};

} // namespace

// Which preset classes each effect loads: the mixer's effect windows
// (through the editor libraries' loadUids) and the panes ask this one rule.
TEST(PresetClassRuleTest, AStripTakesEitherWidthAndAReverbOnlyItsOwn)
{
    // The order matches the rows and columns of the table below.
    const TUID* const all[] = {&kChannelStripMonoComponentId, &kChannelStripStereoComponentId,
                               &kRevHallComponentId, &kRevRoomComponentId, &kRevPlateComponentId};
    const bool loads[5][5] = {
        // file: mono  stereo hall   room   plate
        {true, true, false, false, false},   // mono strip
        {true, true, false, false, false},   // stereo strip
        {false, false, true, false, false},  // hall
        {false, false, false, true, false},  // room
        {false, false, false, false, true},  // plate
    };
    // Tries all 25 pairs, with the effect as the row and the class in the file as the column.
    for (int own = 0; own < 5; ++own) {
        for (int file = 0; file < 5; ++file)
            EXPECT_EQ(loadsPresetClass(FUID(*all[own]), FUID(*all[file])), loads[own][file]) << own << " " << file;
        // The list form of the same rule; its order matters, as the effect's own class must lead.
        const std::vector<FUID> classes = loadablePresetClasses(FUID(*all[own]));
        ASSERT_FALSE(classes.empty());
        EXPECT_EQ(classes.front(), FUID(*all[own])) << "its own class first";
    }
    // Neither the panes' component ids nor an empty id name a preset class.
    EXPECT_FALSE(loadsPresetClass(FUID(kChannelStripStereoComponentId), FUID(kCustomPaneChannelStripStereoComponentId)));
    EXPECT_FALSE(loadsPresetClass(FUID(kChannelStripMonoComponentId), FUID()));
    // The preset classes' bytes, as saved presets carry them, never change.
    EXPECT_EQ(FUID(kChannelStripMonoComponentId), FUID(0x5A513634, 0x30435331, 0x8D2E4D4F, 0x4E4F0001));
    // Written out as numbers, so that a changed constant fails here before it makes saved presets
    // unreadable.
    EXPECT_EQ(FUID(kChannelStripStereoComponentId), FUID(0x5A513634, 0x30435331, 0x8D2E5354, 0x45520002));
    EXPECT_EQ(FUID(kRevHallComponentId), FUID(0x5A513634, 0x30524556, 0x8D2E4841, 0x4C4C0003));
    EXPECT_EQ(FUID(kRevRoomComponentId), FUID(0x5A513634, 0x30524556, 0x8D2E524F, 0x4F4D0004));
    EXPECT_EQ(FUID(kRevPlateComponentId), FUID(0x5A513634, 0x30524556, 0x8D2E504C, 0x41540005));
}

class PanePresetTest : public StavioFixture {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/pane-presets-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        // Has to be set before the base SetUp, which builds the host from these options.
        options.dataFolder = folder;
        StavioFixture::SetUp();
        const char* stage = std::getenv("ZQ640_TEST_STAGE_DIR");
        ASSERT_NE(stage, nullptr);
        ASSERT_TRUE(host->getModuleLoader().loadModule(std::string(stage) + "/PaneTest/PaneStripTest.bundle"));
        plugin = new CustomPaneQpxPlugin;
        ASSERT_TRUE(plugin->setupPlugin(FUID(kCustomPaneChannelStripMonoComponentId),
                                        FUID(kChannelStripMonoComponentId), host->context()));
        // The names decide the preset folder, so they are set before a pane or browser is made.
        plugin->setNames(kVendor, kChannelStripMonoName);
        // Borrowed without a reference; it is used while the plug-in lives.
        handler = static_cast<Qpx::EditController*>(plugin->getController())->getComponentHandler();
        ASSERT_NE(handler, nullptr);
    }
    void TearDown() override
    {
        if (plugin)
            plugin->release();
        StavioFixture::TearDown();
        // Comes after the host is gone, so nothing is still working in the folder.
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    IPtr<IPath> path(const std::string& name)
    {
        void* obj = nullptr;
        EXPECT_EQ(hostClasses()->createHostObject(IPath::iid, &obj), resultOk);
        IPtr<IPath> p(static_cast<IPath*>(obj), false);
        // A bare name lands in the effect's preset folder, so "Warm" becomes kLocation plus
        // "/Warm.qpxpreset". A name with a slash is taken as it is, which lets tests aim at other
        // places.
        p->setText(name.find('/') == std::string::npos ? (kLocation + "/" + name + ".qpxpreset").c_str() : name.c_str());
        return p;
    }
    // The path's text is relative to the data folder; this is the real place on disk.
    std::string file(IPath* p) { return folder + "/" + p->getText(); }
    // An edit as the effect's editor makes it: the controller's value and,
    // from the idle call, the processor's.
    void edit(double gain)
    {
        plugin->getController()->setParamNormalized(0, gain);
        handler->performEdit(0, gain);
        host->pumpIdle();
    }
    double gain() { return plugin->getController()->getParamNormalized(0); }
    // What the processor has: its meter, reported back on the idle call.
    double processorGain()
    {
        // The report reaches the controller during the idle call, so reading it earlier would give
        // the old value.
        host->pumpIdle();
        return plugin->getController()->getParamNormalized(100);
    }
    std::string currentPath() { return plugin->getCurrentPath() ? plugin->getCurrentPath()->getText() : "(none)"; }
    // The effect's state as a preset of class `classId`, in the pane's folder.
    void writePreset(const std::string& name, const TUID& classId)
    {
        // Goes through the host's file system and not through the plug-in, so the class id can be
        // chosen freely and the plug-in's current path stays as it was.
        void* obj = nullptr;
        ASSERT_EQ(hostClasses()->createHostObject(IFileSystem::iid, &obj), resultOk);
        IPtr<IFileSystem> files(static_cast<IFileSystem*>(obj), false);
        IBStream* stream = nullptr;
        ASSERT_EQ(files->createStream(path(name), kFileWrite, &stream), resultOk);
        ASSERT_TRUE(
            Qpx::PresetFile::savePreset(stream, FUID(classId), plugin->getComponent(), plugin->getController()));
        // Closing can fail as well, so its result counts. The caller's reference to the stream is
        // released separately afterwards.
        ASSERT_EQ(files->closeStream(stream), resultOk);
        stream->release();
    }

    std::string folder;
    CustomPaneQpxPlugin* plugin = nullptr;
    Qpx::IComponentHandler* handler = nullptr;
};

TEST_F(PanePresetTest, ASavedPresetLoadsBackAndCarriesThePresetClassId)
{
    IPtr<IPath> warm = path("Warm");
    edit(0.2);
    ASSERT_TRUE(plugin->savePreset(warm));
    EXPECT_EQ(currentPath(), warm->getText());
    EXPECT_NE(plugin->getCurrentPath(), warm.get()) << "the plug-in keeps a copy";

    const std::string bytes = readAll(file(warm));
    // Checked first, because taking a substring that starts past the end would throw.
    ASSERT_GE(bytes.size(), size_t(Qpx::PresetFile::kHeaderSize));
    EXPECT_EQ(bytes.substr(0, 4), "QPX3");
    // The class id is stored as text in bytes 8 to 39, and it is the preset class, not the id the
    // pane's component was created with.
    EXPECT_EQ(bytes.substr(8, 32), idText(kChannelStripMonoComponentId));
    EXPECT_NE(bytes.substr(8, 32), idText(kCustomPaneChannelStripMonoComponentId));

    edit(0.9);
    IPtr<IPath> other = path("Other");
    // Moves the current path to the second file, so the load below has to bring it back.
    ASSERT_TRUE(plugin->savePreset(other));
    ASSERT_TRUE(plugin->loadPreset(warm));
    EXPECT_DOUBLE_EQ(gain(), 0.2);
    EXPECT_DOUBLE_EQ(processorGain(), 0.2);
    EXPECT_EQ(currentPath(), warm->getText());
}

TEST_F(PanePresetTest, AForeignPresetIsRefusedAndChangesNothing)
{
    IPtr<IPath> mine = path("Mine");
    edit(0.3);
    ASSERT_TRUE(plugin->savePreset(mine));

    // Files of other effects, and the snapshot format (the component's own
    // class id), written into the pane's folder.
    IPtr<IFileSystem> files;
    {
        // The creation call hands over a reference, which the IPtr takes without adding another.
        void* obj = nullptr;
        ASSERT_EQ(hostClasses()->createHostObject(IFileSystem::iid, &obj), resultOk);
        files = IPtr<IFileSystem>(static_cast<IFileSystem*>(obj), false);
    }
    const struct {
        const char* name;
        const TUID& classId;
    } foreign[] = {
        {"Hall", kRevHallComponentId},
        {"Snapshot", kCustomPaneChannelStripMonoComponentId},
    };
    // The foreign files hold 0.7 and the effect is at 0.6 when they are tried, so any value taken
    // from them would show.
    edit(0.7);
    for (const auto& f : foreign) {
        IPtr<IPath> p = path(f.name);
        IBStream* stream = nullptr;
        ASSERT_EQ(files->createStream(p, kFileWrite, &stream), resultOk);
        ASSERT_TRUE(Qpx::PresetFile::savePreset(stream, FUID(f.classId), plugin->getComponent(),
                                                plugin->getController()));
        ASSERT_EQ(files->closeStream(stream), resultOk);
        stream->release();
    }
    edit(0.6);
    for (const auto& f : foreign) {
        EXPECT_FALSE(plugin->loadPreset(path(f.name))) << f.name;
        // A refusal must leave the controller, the processor and the current path as they were.
        EXPECT_DOUBLE_EQ(gain(), 0.6) << f.name;
        EXPECT_DOUBLE_EQ(processorGain(), 0.6) << f.name;
        EXPECT_EQ(currentPath(), mine->getText()) << f.name;
    }
    // A missing file, and paths out of the data folder.
    EXPECT_FALSE(plugin->loadPreset(path("Presets/none.qpxpreset")));
    // Three ways out: a parent step at the start, an absolute path, and two parent steps after one
    // folder, of which the second leaves the data folder. Loading and saving refuse them alike.
    for (const char* bad : {"../outside.qpxpreset", "/etc/passwd", "Presets/../../x.qpxpreset"}) {
        EXPECT_FALSE(plugin->loadPreset(path(bad))) << bad;
        EXPECT_FALSE(plugin->savePreset(path(bad))) << bad;
    }
    EXPECT_EQ(currentPath(), mine->getText());
    EXPECT_FALSE(plugin->loadPreset(nullptr));
    EXPECT_FALSE(plugin->savePreset(nullptr));
}

TEST_F(PanePresetTest, AFailedSaveKeepsTheOldFileAndThePath)
{
    IPtr<IPath> p = path("Kept");
    edit(0.25);
    ASSERT_TRUE(plugin->savePreset(p));
    const std::string before = readAll(file(p));
    IPtr<IPath> elsewhere = path("Elsewhere");
    // Makes another file the current one, so a failed save that moved the path to "Kept" would be
    // noticed.
    ASSERT_TRUE(plugin->savePreset(elsewhere));

    edit(0.75);
    host->getFileSystem()->setSpaceLimit(60);  // a full disk, mid-file
    EXPECT_FALSE(plugin->savePreset(p));
    // The old bytes survive a write that broke off, so the new content cannot have gone straight
    // over them.
    EXPECT_EQ(readAll(file(p)), before);
    EXPECT_EQ(currentPath(), elsewhere->getText());
    // Lifts the limit, so that the next failure has a cause of its own.
    host->getFileSystem()->setSpaceLimit(-1);

    // A folder where the file should go: the write is not put in place.
    IPtr<IPath> blocked = path("Blocked");
    // mkdir makes just the last level; the preset folder itself exists from the saves above.
    ASSERT_EQ(::mkdir(file(blocked).c_str(), 0755), 0);
    EXPECT_FALSE(plugin->savePreset(blocked));
    EXPECT_EQ(currentPath(), elsewhere->getText());

    ASSERT_TRUE(plugin->loadPreset(p));
    // The value of the first save, not the 0.75 that failed to reach the file.
    EXPECT_DOUBLE_EQ(gain(), 0.25);
}

TEST_F(PanePresetTest, TheSnapshotCarriesThePathOfItsMoment)
{
    IPtr<IPath> a = path("A"), b = path("B");
    edit(0.1);
    ASSERT_TRUE(plugin->savePreset(a));
    edit(0.8);
    ASSERT_TRUE(plugin->savePreset(b));

    // With no current path: the restore leaves none.
    CustomPaneQpxPlugin* fresh = new CustomPaneQpxPlugin;
    ASSERT_TRUE(fresh->setupPlugin(FUID(kCustomPaneChannelStripMonoComponentId), FUID(kChannelStripMonoComponentId),
                                   host->context()));
    // Taken before any load, so the snapshot records that there was no path.
    ASSERT_TRUE(fresh->storeState());
    ASSERT_TRUE(fresh->loadPreset(a));
    ASSERT_NE(fresh->getCurrentPath(), nullptr);
    ASSERT_TRUE(fresh->restoreState());
    EXPECT_EQ(fresh->getCurrentPath(), nullptr);
    // Back to the value a fresh effect starts with, not the 0.1 that was loaded.
    EXPECT_DOUBLE_EQ(fresh->getController()->getParamNormalized(0), 0.5);
    fresh->release();

    // With one: the restore brings it back, with the values.
    ASSERT_TRUE(plugin->loadPreset(a));
    // Holds file A and its 0.1. Loading B afterwards changes both, and the restore must bring back
    // the two together.
    ASSERT_TRUE(plugin->storeState());
    ASSERT_TRUE(plugin->loadPreset(b));
    EXPECT_EQ(currentPath(), b->getText());
    ASSERT_TRUE(plugin->restoreState());
    EXPECT_EQ(currentPath(), a->getText());
    EXPECT_DOUBLE_EQ(gain(), 0.1);
    ASSERT_TRUE(plugin->loadPreset(b));
    ASSERT_TRUE(plugin->restoreState()) << "the snapshot stays for further resets";
    EXPECT_EQ(currentPath(), a->getText());
}

TEST_F(PanePresetTest, ThePaneIsTheBrowsersSelectClient)
{
    IPtr<CustomPanePluginEditController> pane(new CustomPanePluginEditController(plugin, host->context()), false);
    StMedia::IMediaSelectClient* select = pane.get();
    EXPECT_EQ(select->getCurrentPath(), nullptr) << "no preset yet";

    IPtr<IPath> a = path("A"), b = path("B");
    edit(0.4);
    ASSERT_TRUE(plugin->savePreset(a));
    edit(0.9);
    ASSERT_TRUE(plugin->savePreset(b));
    // The select client gives away a reference, unlike the plug-in's own getter, which just lends
    // its path.
    IPtr<IPath> current(select->getCurrentPath(), false);
    ASSERT_TRUE(current);
    EXPECT_STREQ(current->getText(), b->getText());
    EXPECT_NE(current.get(), plugin->getCurrentPath()) << "a new copy";

    // Takes the snapshot that reset() goes back to, here file B with 0.9. It has to come before
    // the first apply, or the state to return to would be lost.
    EXPECT_EQ(select->beforeSelect(), resultOk);
    EXPECT_EQ(select->apply(a), resultOk);
    EXPECT_DOUBLE_EQ(gain(), 0.4);
    // A failed choice is reported and does not disturb the snapshot.
    EXPECT_EQ(select->apply(path("Missing")), resultFalse);
    EXPECT_EQ(select->reset(), resultOk);
    EXPECT_DOUBLE_EQ(gain(), 0.9);
    EXPECT_DOUBLE_EQ(processorGain(), 0.9);
    EXPECT_EQ(currentPath(), b->getText());

    // A context without host classes gives no path.
    RecordingPresetCtrl* ctrl = new RecordingPresetCtrl;
    // Declared before the pane that uses it, so it outlasts the pane.
    BrowserContext context(host, ctrl);
    context.withClasses = false;
    IPtr<CustomPanePluginEditController> bare(new CustomPanePluginEditController(plugin, &context), false);
    EXPECT_EQ(static_cast<StMedia::IMediaSelectClient*>(bare.get())->getCurrentPath(), nullptr);
    FUnknown* view = nullptr;
    EXPECT_EQ(bare->createView("presets", nullptr, &view), resultFalse);
    // The request failed before a browser was asked for.
    EXPECT_EQ(context.asked, 0);
    bare = nullptr;
    // The test's own reference, as the context did not hand the browser out here.
    ctrl->release();
}

TEST_F(PanePresetTest, ThePresetsViewGivesLocationAndKeyOnce)
{
    RecordingPresetCtrl* ctrl = new RecordingPresetCtrl;
    BrowserContext context(host, ctrl);
    IPtr<CustomPanePluginEditController> pane(new CustomPanePluginEditController(plugin, &context), false);
    FUnknown* view = nullptr;
    EXPECT_EQ(pane->createView("presets", nullptr, &view), resultFalse);  // the recording browser builds none
    // The second request reuses the browser: it is asked for its view again, but location, key and
    // clients are not set a second time.
    EXPECT_EQ(pane->createView("presets", nullptr, &view), resultFalse);
    EXPECT_EQ(context.asked, 1);
    EXPECT_EQ(ctrl->views, (std::vector<std::string>{"presets", "presets"}));
    EXPECT_EQ(ctrl->locations, std::vector<std::string>{kLocation});
    // The vendor follows the prefix directly; the slash stands between vendor and effect name.
    EXPECT_EQ(ctrl->keys, std::vector<std::string>{std::string("PX512HardwarePane") + kVendor + "/" + kChannelStripMonoName});
    ASSERT_EQ(ctrl->createClients.size(), 1u);
    ASSERT_EQ(ctrl->selectClients.size(), 1u);
    // The pane has several interfaces, and each may sit at its own address, so the comparison
    // needs the same cast the pane would make.
    EXPECT_EQ(ctrl->createClients[0], static_cast<StMedia::IMediaCreateClient*>(pane.get()));
    EXPECT_EQ(ctrl->selectClients[0], static_cast<StMedia::IMediaSelectClient*>(pane.get()));

    // The browser outlives the pane here: it is told to forget it.
    ctrl->addRef();
    pane = nullptr;
    // The browser holds bare pointers to the pane, and they would dangle if the pane did not clear
    // them.
    EXPECT_EQ(ctrl->createClients.back(), nullptr);
    EXPECT_EQ(ctrl->selectClients.back(), nullptr);
    EXPECT_EQ(ctrl->refCount, 2);
    ctrl->release();
    ctrl->release();
}

TEST_F(PanePresetTest, CreateSetsThreeAttributesThenWritesThePreset)
{
    IPtr<CustomPanePluginEditController> pane(new CustomPanePluginEditController(plugin, host->context()), false);
    void* obj = nullptr;
    ASSERT_EQ(hostClasses()->createHostObject(StMedia::IAttributes::iid, &obj), resultOk);
    // The pointer came out as IAttributes, so it goes back through that type first; a direct cast
    // to the class could give a wrong address.
    IPtr<MediaAttributes> attributes(static_cast<MediaAttributes*>(static_cast<StMedia::IAttributes*>(obj)), false);

    IPtr<IPath> p = path("Created");
    edit(0.35);
    ASSERT_EQ(static_cast<StMedia::IMediaCreateClient*>(pane.get())->create(p, attributes), resultOk);
    const auto& entries = attributes->getEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Fx|PX512|OnlyRT|External|DSPBased");
    // A string value without text: what counts for this entry is its name.
    EXPECT_TRUE(entries[0].value.getType() & FVariant::kString8);
    EXPECT_EQ(entries[0].value.getString8(), nullptr);
    EXPECT_EQ(entries[1].name, "PlugInName");
    EXPECT_STREQ(entries[1].value.getString8(), kChannelStripMonoName);
    EXPECT_EQ(entries[2].name, "PlugInVendor");
    EXPECT_STREQ(entries[2].value.getString8(), kVendor);
    for (const auto& e : entries)
        EXPECT_EQ(e.flags, 2) << e.name;
    EXPECT_EQ(currentPath(), p->getText());
    EXPECT_FALSE(readAll(file(p)).empty());

    // A path the host refuses: attributes set, nothing written, 1.
    EXPECT_EQ(static_cast<StMedia::IMediaCreateClient*>(pane.get())->create(path("../x.qpxpreset"), attributes),
              resultFalse);
    // The refused path does not become the current one.
    EXPECT_EQ(currentPath(), p->getText());
}

TEST_F(PanePresetTest, TheEditorWindowShowsTheBrowserBesideTheEditor)
{
    edit(0.15);
    ASSERT_TRUE(plugin->savePreset(path("Bright")));
    edit(0.65);
    ASSERT_TRUE(plugin->savePreset(path("Dark")));
    // Differs from both files, so the reset below can be told from a load.
    edit(0.45);

    void* obj = nullptr;
    ASSERT_EQ(hostClasses()->createHostObject(IGuiDescription::iid, &obj), resultOk);
    IPtr<IGuiDescription> gui(static_cast<IGuiDescription*>(obj), false);
    IPtr<FUnknown> view(plugin->createEditor(gui), false);
    ASSERT_TRUE(view);
    auto* hostView = static_cast<HostView*>(view.get());
    ASSERT_NE(hostView->window, nullptr);
    // The order of the two parts matters: the browser comes first, the editor second.
    const auto& form = hostView->window->getForm();
    ASSERT_EQ(form.size(), 2u);
    EXPECT_EQ(form[0].valueName, "presets");
    EXPECT_EQ(form[1].valueName, "editor");
    EXPECT_TRUE(form[1].view);
    FUnknownPtr<PresetBrowserView> presets(form[0].view.get());
    ASSERT_TRUE(presets);
    PresetBrowser* browser = presets->getBrowser();
    EXPECT_EQ(browser->getLocation(), kLocation);

    // Lists the folder anew on each call, so a file saved in between shows up.
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& e : browser->list())
            out.push_back(e.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Bright", "Dark"}));
    // The file saved last stays current even though the effect was edited since.
    EXPECT_EQ(browser->currentName(), "Dark");

    std::string error;
    ASSERT_TRUE(browser->pick("Bright", error)) << error;
    EXPECT_DOUBLE_EQ(gain(), 0.15);
    EXPECT_EQ(browser->currentName(), "Bright");
    ASSERT_TRUE(browser->pick("Dark", error)) << error;
    // Values go from 0.45 to 0.15 to 0.65 and back to 0.45: the snapshot dates from before the
    // first pick, and the second pick does not replace it.
    ASSERT_TRUE(browser->reset(error)) << error;
    EXPECT_DOUBLE_EQ(gain(), 0.45) << "back to before browsing";
    EXPECT_DOUBLE_EQ(processorGain(), 0.45);

    ASSERT_TRUE(browser->save("Middle", error)) << error;
    EXPECT_EQ(names(), (std::vector<std::string>{"Bright", "Dark", "Middle"}));
    // Saving makes the new file current, as a pick does.
    EXPECT_EQ(browser->currentName(), "Middle");
    // A name that would leave the folder is refused.
    EXPECT_FALSE(browser->save("../Escape", error));
}

// A channel strip of either width takes the other's presets (the mixer's
// strips do too); the browser names why another effect's preset does not
// load.
TEST_F(PanePresetTest, AStripPresetOfTheOtherWidthLoadsAndAnotherEffectsIsNamed)
{
    edit(0.35);
    writePreset("MixRatio8", kChannelStripStereoComponentId);
    writePreset("Hall", kRevHallComponentId);
    // Away from the 0.35 in both files, so a load is visible.
    edit(0.8);

    IPtr<CustomPanePluginEditController> pane(new CustomPanePluginEditController(plugin, host->context()), false);
    FUnknown* view = nullptr;
    ASSERT_EQ(pane->createView("presets", nullptr, &view), resultOk);
    FUnknownPtr<PresetBrowserView> presets(view);
    // The typed pointer holds its own reference, so the one from createView can go at once.
    view->release();
    ASSERT_TRUE(presets);
    PresetBrowser* browser = presets->getBrowser();

    std::string error;
    // The pane is a mono strip and the file carries the stereo class, which the shared rule
    // allows.
    EXPECT_TRUE(browser->pick("MixRatio8", error)) << error;
    EXPECT_DOUBLE_EQ(gain(), 0.35);
    EXPECT_DOUBLE_EQ(processorGain(), 0.35);
    EXPECT_EQ(currentPath(), path("MixRatio8")->getText());

    edit(0.6);
    // The file itself is sound; its class alone makes it fail, and the message says so.
    EXPECT_FALSE(browser->pick("Hall", error));
    EXPECT_EQ(error, "the preset \"Hall\" could not be loaded: it holds the settings of another effect");
    EXPECT_DOUBLE_EQ(gain(), 0.6) << "nothing of it was taken";
    // A file that is no preset at all fails with its own reason.
    std::ofstream(file(path("Broken"))) << "not a preset";
    // The temporary stream above has closed at the end of its statement, so the text is on disk by
    // now.
    EXPECT_FALSE(browser->pick("Broken", error));
    EXPECT_EQ(error, "the preset \"Broken\" could not be loaded: the file is no preset file");
}

TEST_F(PanePresetTest, APaneWithoutVendorTextStillBrowsesItsFolder)
{
    plugin->setNames(nullptr, kChannelStripMonoName);  // what the creators may give
    IPtr<CustomPanePluginEditController> pane(new CustomPanePluginEditController(plugin, host->context()), false);
    FUnknown* view = nullptr;
    ASSERT_EQ(pane->createView("presets", nullptr, &view), resultOk);
    FUnknownPtr<PresetBrowserView> presets(view);
    view->release();
    ASSERT_TRUE(presets);
    PresetBrowser* browser = presets->getBrowser();
    // The missing vendor leaves an empty level, hence the two slashes; the key below follows the
    // same pattern with nothing between prefix and slash.
    EXPECT_EQ(browser->getLocation(), std::string("Presets/QPX Presets//") + kChannelStripMonoName);
    EXPECT_EQ(browser->getIdentityKey(), std::string("PX512HardwarePane/") + kChannelStripMonoName);

    std::string error;
    edit(0.3);
    ASSERT_TRUE(browser->save("Plain", error)) << error;
    // The file system treats the doubled slash as one, so the file lies directly under the
    // effect's folder.
    EXPECT_EQ(readAll(folder + "/Presets/QPX Presets/" + kChannelStripMonoName + "/Plain.qpxpreset").substr(0, 4), "QPX3");
    ASSERT_EQ(browser->list().size(), 1u);
    // The doubled slash must not keep the browser from recognising the current file in its own
    // list.
    EXPECT_EQ(browser->currentName(), "Plain");
    // Moves the value away, so that the 0.3 below can come from the file alone.
    edit(0.8);
    ASSERT_TRUE(browser->pick("Plain", error)) << error;
    EXPECT_DOUBLE_EQ(gain(), 0.3);
}

} // namespace panetest
