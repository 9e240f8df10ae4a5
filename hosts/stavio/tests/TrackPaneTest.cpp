// An input track's pane as a person reaches it from the main window: the
// selected track's pane (Tracks menu, or a double click) shows the
// controller's values with the texts the host's pane description gives and
// only the parts the controller's conditions allow; the window follows its
// track's controller; an editor that does not open is told in an alert.
#include "QtTestApp.h"
#include "TestHost.h"

#include "MainWindow.h"
#include "QtPresenter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <cstring>
#include <set>

namespace stavio_test {

namespace {

// The pane controller an extension installs on a track's channel: the
// values of the host's pane description, the conditions it answers yes to,
// and, when "editInsert" turns on, an editor window of the host's (or none).
class ChannelPane final : public IPlugController, public IPlugController2 {
public:
    ChannelPane(StavioHost& host, std::set<std::string> shown) : shown(std::move(shown))
    {
        host.createHostObject(IGuiDescription::iid, reinterpret_cast<void**>(&gui));
        add(insertMode, "insertMode", 2000);
        insertMode->setMaxInt(2);
        add(editInsert, "editInsert", 2006);
        add(phaseInvert, "phaseInvert", 2001);
        add(highPass, "highPassFilter", 2002);
        add(reverbSend, "reverbSend", 2005);
        for (const char* t : {"-inf dB", "-6.0 dB", "0.0 dB"})
            reverbSend->addItem(toText16(t).c_str());
        reverbSend->setInt(1, false);
    }
    ResultCode getParameter(const char8* name, IParameter** out) override
    {
        for (HostValue* v : {insertMode.get(), editInsert.get(), phaseInvert.get(), highPass.get(), reverbSend.get()})
            if (std::strcmp(v->getName(), name) == 0) {
                *out = v;
                return resultOk;
            }
        return resultFalse;
    }
    ResultCode parameterChanged(IParameter* p, int32 tag) override
    {
        changes.push_back(std::to_string(tag) + "=" + std::to_string(p->getInt()));
        if (tag == 2006 && p->getInt() == 1 && opensEditor && !editor) {
            gui->createWindow("KorvaneQpxEditor", nullptr, &editor);
            editor->open();
        }
        return resultOk;
    }
    ResultCode testCondition(const char8* name) override { return shown.count(name) ? resultOk : resultFalse; }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IPlugController>(_iid, obj, this) || queryInterfaceAs<IPlugController2>(_iid, obj, this) ||
            queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPlugController*>(this)))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

    bool opensEditor = true;
    std::vector<std::string> changes;
    IPtr<HostValue> insertMode{HostValue::createForInterface(IHostIntValue::iid), false};
    IPtr<HostValue> editInsert{HostValue::createForInterface(IHostOnOffValue::iid), false};
    IPtr<HostValue> phaseInvert{HostValue::createForInterface(IHostOnOffValue::iid), false};
    IPtr<HostValue> highPass{HostValue::createForInterface(IHostOnOffValue::iid), false};
    IPtr<HostValue> reverbSend{HostValue::createForInterface(IHostStringListValue::iid), false};

private:
    ~ChannelPane()
    {
        if (editor) {
            editor->dispose();
            editor->release();
        }
        gui->release();
    }
    void add(IPtr<HostValue>& v, const char* name, int32 tag)
    {
        v->setName(name);
        v->attach(this, tag);
    }
    int32 refCount = 1;
    std::set<std::string> shown;
    IGuiDescription* gui = nullptr;
    IWindow* editor = nullptr;
};

class TrackPaneTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        app();
        start();
        presenter.reset(new QtPresenter(host->getAnswers()));
        host->getWindows().setPresenter(presenter.get());
        window.reset(new MainWindow(*host));
        window->report = [this](const QString& text) { reports.push_back(text.toStdString()); };
    }
    void TearDown() override
    {
        window.reset();
        if (host) {
            host->shutdown();
            host->getWindows().setPresenter(nullptr);
        }
        presenter.reset();
        HostTest::TearDown();
    }
    IPtr<ChannelPane> install(const std::string& track,
                              std::set<std::string> shown = {"showInserts", "showPhaseInvert", "showReverb"})
    {
        IPtr<ChannelPane> pane(new ChannelPane(*host, std::move(shown)), false);
        host->getMixer().findChannel(track, true)->setSubController(pane.get());
        return pane;
    }
    void select(const std::string& track)
    {
        QTreeWidget* list = window->trackList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == track)
                list->setCurrentItem(list->topLevelItem(i));
    }
    bool openPane(const std::string& track)
    {
        select(track);
        QAction* a = window->findChild<QAction*>("actionTrackPane");
        if (!a)
            return false;
        a->trigger();
        return true;
    }
    // The shown pane window of the track, else null.
    QWidget* paneWidget(const std::string& track)
    {
        QApplication::processEvents();  // a window opened shows once its opening call returned
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "InputChannelPane" && top->isVisible() &&
                top->windowTitle().toStdString() == track)
                return top;
        return nullptr;
    }
    // The control beside the label of that text (a check box is its own label).
    template <class W>
    W* control(QWidget* pane, const QString& label)
    {
        for (W* w : pane->findChildren<W*>()) {
            if (auto* box = qobject_cast<QCheckBox*>(w))
                if (box->text() == label)
                    return w;
            QWidget* row = w->parentWidget();
            for (QLabel* l : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (l->text() == label)
                    return w;
        }
        return nullptr;
    }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    std::unique_ptr<QtPresenter> presenter;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> reports;
};

} // namespace

TEST_F(TrackPaneTest, TheSelectedTracksPaneShowsItsValuesWithTheirTexts)
{
    IPtr<ChannelPane> pane = install("Audio 1");
    ASSERT_TRUE(openPane("Audio 1"));
    QWidget* shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr) << "no pane window for the selected track";

    QComboBox* insert = control<QComboBox>(shown, "Insert");
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(items(insert), (QStringList{"Off", "Post", "Pre"}));
    EXPECT_EQ(insert->currentText(), "Off");
    QComboBox* send = control<QComboBox>(shown, "Reverb Send");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(items(send), (QStringList{"-inf dB", "-6.0 dB", "0.0 dB"}));
    EXPECT_EQ(send->currentText(), "-6.0 dB");
    EXPECT_NE(control<QCheckBox>(shown, "Phase Invert"), nullptr);
    EXPECT_NE(control<QCheckBox>(shown, "Edit Insert"), nullptr);
    EXPECT_EQ(control<QCheckBox>(shown, "High-Pass Filter"), nullptr) << "the controller does not show it";

    // A person's picks reach the controller as its values.
    insert->setCurrentIndex(1);
    control<QCheckBox>(shown, "Phase Invert")->click();
    send->setCurrentIndex(2);
    EXPECT_EQ(pane->changes, (std::vector<std::string>{"2000=1", "2001=1", "2005=2"}));
    // And the device's changes show.
    pane->insertMode->setInt(2, false);
    EXPECT_EQ(insert->currentText(), "Pre");
    EXPECT_TRUE(reports.empty());
}

TEST_F(TrackPaneTest, TheWindowFollowsItsTracksController)
{
    IPtr<ChannelPane> first = install("Audio 1");
    // A double click on the track opens it as the menu does.
    select("Audio 1");
    emit window->trackList()->itemDoubleClicked(window->trackList()->currentItem(), 0);
    ASSERT_NE(paneWidget("Audio 1"), nullptr);

    // A new controller (the extension installed its panes again): built
    // again, bound to the new one.
    IPtr<ChannelPane> second = install("Audio 1", {"showHighPassFilter"});
    host->pumpIdle();
    QWidget* shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(control<QCheckBox>(shown, "High-Pass Filter"), nullptr);
    EXPECT_EQ(control<QComboBox>(shown, "Insert"), nullptr);
    control<QCheckBox>(shown, "High-Pass Filter")->click();
    EXPECT_EQ(second->changes, (std::vector<std::string>{"2002=1"}));
    EXPECT_TRUE(first->changes.empty());

    // The controller taken off: the window goes, and the pane is refused
    // with a word.
    host->getMixer().findChannel("Audio 1", true)->removeSubController();
    host->pumpIdle();
    EXPECT_EQ(paneWidget("Audio 1"), nullptr);
    EXPECT_TRUE(openPane("Audio 1"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("has no pane"), std::string::npos) << reports[0];
    // An output track has none.
    EXPECT_TRUE(openPane("Main"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].find("only input tracks"), std::string::npos) << reports[1];
}

// A pane built for a new controller of its track (the extension built its
// panes anew) shows in the same window on the screen with the keyboard on
// the same control: what a person did in it while the host was busy
// reaches the new controller. Raised, a window keeps the controls it shows.
TEST_F(TrackPaneTest, APaneBuiltForANewControllerStaysInItsWindow)
{
    IPtr<ChannelPane> first = install("Audio 1");
    ASSERT_TRUE(openPane("Audio 1"));
    QWidget* shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr);
    QPointer<QCheckBox> phase = control<QCheckBox>(shown, "Phase Invert");
    ASSERT_TRUE(phase);
    phase->setFocus();
    ASSERT_TRUE(host->getTrackPanes().findOpen("Audio 1")->toFront() == resultOk);
    QApplication::processEvents();
    EXPECT_TRUE(phase) << "raising the window built its controls anew";

    IPtr<ChannelPane> second = install("Audio 1");
    host->pumpIdle();
    ASSERT_EQ(paneWidget("Audio 1"), shown) << "built in another window";
    EXPECT_FALSE(phase) << "the old controller's controls stayed";
    auto* focused = qobject_cast<QCheckBox*>(shown->focusWidget());
    ASSERT_NE(focused, nullptr) << "the keyboard left the control it was on";
    EXPECT_EQ(focused, control<QCheckBox>(shown, "Phase Invert"));
    focused->click();
    EXPECT_EQ(second->changes, (std::vector<std::string>{"2001=1"}));
    EXPECT_TRUE(first->changes.empty());
    EXPECT_TRUE(reports.empty());
}

// The panes are the current project's: a new or opened project closes
// them. A pane closed because its controller went (the device unplugged)
// opens again when the track gets a controller back, unless its project
// went in between.
TEST_F(TrackPaneTest, PanesGoWithTheirProjectAndComeBackWithTheirController)
{
    IPtr<ChannelPane> first = install("Audio 1");
    ASSERT_TRUE(openPane("Audio 1"));
    ASSERT_NE(paneWidget("Audio 1"), nullptr);
    ASSERT_TRUE(window->newProject());
    EXPECT_EQ(paneWidget("Audio 1"), nullptr) << "the pane outlived its project";
    host->pumpIdle();
    EXPECT_EQ(paneWidget("Audio 1"), nullptr);

    // The next project's pane, asked for: fresh, bound to the controller now.
    IPtr<ChannelPane> second = install("Audio 1");
    ASSERT_TRUE(openPane("Audio 1"));
    QWidget* shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr);
    control<QCheckBox>(shown, "Phase Invert")->click();
    EXPECT_EQ(second->changes, (std::vector<std::string>{"2001=1"}));
    EXPECT_TRUE(first->changes.empty());

    // Its controller goes and comes back: the pane is shown again.
    host->getMixer().findChannel("Audio 1", true)->removeSubController();
    host->pumpIdle();
    EXPECT_EQ(paneWidget("Audio 1"), nullptr);
    host->pumpIdle();
    IPtr<ChannelPane> third = install("Audio 1");
    host->pumpIdle();
    shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr) << "the pane did not come back with its controller";
    control<QCheckBox>(shown, "Phase Invert")->click();
    EXPECT_EQ(third->changes, (std::vector<std::string>{"2001=1"}));

    // Gone again, then the project is replaced before it comes back: no pane.
    host->getMixer().findChannel("Audio 1", true)->removeSubController();
    host->pumpIdle();
    ASSERT_TRUE(window->newProject());
    IPtr<ChannelPane> fourth = install("Audio 1");
    host->pumpIdle();
    EXPECT_EQ(paneWidget("Audio 1"), nullptr) << "a pane of the project before came back";
    EXPECT_TRUE(reports.empty());
}

// A project saved with panes open opens them again once their tracks'
// controllers are there, and only those; a pane closed when it was saved
// stays closed. A save made before the controllers came keeps them open.
TEST_F(TrackPaneTest, APaneOpenWhenTheProjectWasSavedOpensWithIt)
{
    ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 5"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Keys", true, {"ZQ640 Analog In 6"}}));
    IPtr<ChannelPane> audio = install("Audio 1"), mic = install("Mic"), keys = install("Keys");
    std::string error;
    for (const char* track : {"Audio 1", "Keys", "Mic"})
        ASSERT_TRUE(host->getTrackPanes().open(track, error)) << error;
    ASSERT_NE(paneWidget("Mic"), nullptr);
    host->getTrackPanes().findOpen("Mic")->userClose();
    const std::string file = dir.file("panes.stavio");
    ASSERT_TRUE(host->getProjectService().saveProject(file, error)) << error;

    const auto reopen = [&](const std::string& path) {
        ASSERT_TRUE(window->newProject());
        ASSERT_EQ(paneWidget("Audio 1"), nullptr);
        std::string why;
        ASSERT_TRUE(host->getProjectService().openProject(path, why)) << why;
        host->pumpIdle();
        EXPECT_EQ(paneWidget("Audio 1"), nullptr) << "a pane with no controller";
    };
    ASSERT_NO_FATAL_FAILURE(reopen(file));
    // Saved again before the controllers came: the panes are still to open.
    const std::string again = dir.file("again.stavio");
    ASSERT_TRUE(host->getProjectService().saveProject(again, error)) << error;
    for (const std::string& path : {file, again}) {
        SCOPED_TRACE(path);
        if (path == again) {
            ASSERT_NO_FATAL_FAILURE(reopen(again));
        }
        IPtr<ChannelPane> a = install("Audio 1"), m = install("Mic"), k = install("Keys");
        host->pumpIdle();
        EXPECT_NE(paneWidget("Audio 1"), nullptr) << "the pane open at the save did not come back";
        EXPECT_NE(paneWidget("Keys"), nullptr) << "the pane open at the save did not come back";
        EXPECT_EQ(paneWidget("Mic"), nullptr) << "a pane closed at the save opened";
    }
    EXPECT_TRUE(reports.empty());
}

// A window keeps its place and size while open, also when asked to open
// again; one closed and built anew (a new controller, or closed by the
// user and opened again) comes back where it was.
TEST_F(TrackPaneTest, PaneWindowsKeepTheirPlace)
{
    IPtr<ChannelPane> first = install("Audio 1");
    ASSERT_TRUE(openPane("Audio 1"));
    QWidget* shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr);
    const QRect place(QPoint(211, 173), shown->size() + QSize(37, 29));
    shown->move(place.topLeft());
    shown->resize(place.size());

    ASSERT_TRUE(openPane("Audio 1"));
    ASSERT_EQ(paneWidget("Audio 1"), shown);
    EXPECT_EQ(QRect(shown->pos(), shown->size()), place) << "opened again while open";

    IPtr<ChannelPane> second = install("Audio 1");
    host->pumpIdle();
    shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(QRect(shown->pos(), shown->size()), place) << "built for a new controller";

    shown->close();
    EXPECT_EQ(paneWidget("Audio 1"), nullptr);
    ASSERT_TRUE(openPane("Audio 1"));
    shown = paneWidget("Audio 1");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(QRect(shown->pos(), shown->size()), place) << "closed by the user and opened again";
}

TEST_F(TrackPaneTest, AnEditorThatDoesNotOpenIsToldInAnAlert)
{
    struct Case {
        const char* what;
        bool opens;
        bool missingClass;  // a class was asked for that no module offers
        const char* told;   // in the alert; null: no alert
    };
    const Case cases[] = {
        {"the editor opens", true, false, nullptr},
        {"no window", false, false, "its extension showed no window"},
        {"no plug-in", false, true, "no plug-in module offers the effect it needs (class 3814BC2B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missingClass)
            host->getFactory()->createObject("UID", "3814BC2BA34041D89A93F91DD2121E57");
        IPtr<ChannelPane> pane = install("Audio 1");
        pane->opensEditor = c.opens;
        host->pumpIdle();
        ASSERT_TRUE(openPane("Audio 1"));
        QWidget* shown = paneWidget("Audio 1");
        ASSERT_NE(shown, nullptr);
        host->getAnswers().alerts.push_back({1, false});  // the alert's OK
        const size_t logged = host->getLog().lines().size();
        control<QCheckBox>(shown, "Edit Insert")->click();
        EXPECT_EQ(pane->changes, (std::vector<std::string>{"2006=1"}));
        std::string alert;
        for (size_t i = logged; i < host->getLog().lines().size(); ++i)
            if (host->getLog().lines()[i].rfind("editor not opened: ", 0) == 0)
                alert = host->getLog().lines()[i];
        if (c.told) {
            EXPECT_NE(alert.find(c.told), std::string::npos) << alert;
            EXPECT_NE(alert.find("\"Audio 1\""), std::string::npos) << alert;
            EXPECT_TRUE(host->getAnswers().alerts.empty()) << "no alert put to the person";
        } else {
            EXPECT_EQ(alert, "");
            EXPECT_EQ(host->getAnswers().alerts.size(), 1u);
        }
        host->getAnswers().alerts.clear();
    }
}

} // namespace stavio_test
