// Controls of a description that name their values: integers shown by item
// texts or a matrix's row names, read-only texts, radio buttons usable while
// their enable value is, pages as tabs; headless and in Qt, where inactive
// controls show disabled and a tall window scrolls within the screen.
#include "QtTestApp.h"
#include "TestHost.h"
#include "testmodule/TestObjects.h"

#include "Gui.h"
#include "QtPresenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>

#include <cstring>

namespace stavio_test {

namespace {

// Names for four matrix rows, numbered from 0: row 0 gives " Mix 1 L/R" and row 3 gives " Mix 4
// L/R". Another key or row is answered with resultFalse and leaves the text pointer untouched.
class RowNames final : public TestMatrixDef {
public:
    ResultCode getString(int32 row, const char8* key, const char16** text) override
    {
        if (std::strcmp(key, "name") != 0 || row < 0 || row > 3)
            return resultFalse;
        // The leading space is deliberate: the tests expect "Mix 1 L/R" among the choices, so it
        // has to be trimmed on the way to the control.
        buf = toText16(" Mix " + std::to_string(row + 1) + " L/R");
        *text = buf.c_str();
        return resultOk;
    }

private:
    Text16 buf;
};

// A controller with named values; it records the changes a user makes.
class FormController final : public TestObject<IPlugController> {
public:
    FormController()
    {
        // The ranges match the description below: two items for optical, four matrix rows for
        // dest, two radio items for kind and two pages for page.
        integer("optical", 0, 1);
        integer("dest", 0, 3);
        integer("kind", 0, 1);
        integer("page", 0, 1);
        // fwOn and usbOn are the enable values of the two radio buttons, so FireWire starts
        // unusable and USB usable.
        onOff("fwOn", false);
        onOff("usbOn", true);
        onOff("inactive", false);
        onOff("pick1", true);
        IPtr<HostValue> m(HostValue::createForInterface(IMatrixValue::iid), false);
        auto* def = new RowNames;
        m->setDefinition(def);
        // Gives up the creator's reference; the row names read later depend on the one the matrix
        // value holds.
        def->release();
        m->setRowCount(4);
        add("matrix", m);
        IPtr<HostValue> t(HostValue::createForInterface(IHostStringValue::iid), false);
        Text16 hello = toText16("Hello there.");
        t->setText(hello.c_str(), false);
        add("message", t);
        for (int i = 0; i < 60; ++i)
            onOff("many" + std::to_string(i), true);
    }
    // Hands out a borrowed pointer with no reference added; the values map keeps the object alive.
    // An unknown name gives null and resultFalse.
    ResultCode getParameter(const char8* name, IParameter** out) override
    {
        *out = nullptr;
        auto it = values.find(name);
        if (it == values.end())
            return resultFalse;
        *out = it->second.get();
        return resultOk;
    }
    // Notes each change as name=number, for example "optical=1", so a test can check both which
    // changes arrived and in what order.
    ResultCode parameterChanged(IParameter* p, int32) override
    {
        changes.push_back(std::string(p->getName()) + "=" + std::to_string(p->getInt()));
        return resultOk;
    }

    HostValue& value(const std::string& name) { return *values.at(name); }
    std::vector<std::string> changes;

private:
    void add(const std::string& name, IPtr<HostValue> v)
    {
        v->setName(name.c_str());
        // The number passed is the count of values added before this one: optical gets 0, dest 1,
        // and so on. Reordering the constructor's calls therefore renumbers them.
        v->attach(this, int32(values.size()));
        values[name] = v;
    }
    void integer(const std::string& name, int32 lo, int32 hi)
    {
        IPtr<HostValue> v(HostValue::createForInterface(IHostIntValue::iid), false);
        v->setMinInt(lo);
        v->setMaxInt(hi);
        add(name, v);
    }
    void onOff(const std::string& name, bool active)
    {
        IPtr<HostValue> v(HostValue::createForInterface(IHostOnOffValue::iid), false);
        v->setActive(active);
        add(name, v);
    }
    std::map<std::string, IPtr<HostValue>> values;
};

// Each control here covers one way of binding. The two radios share the value kind and differ by
// item number, dest takes its choices from the matrix rows, and page Two has a value of its own,
// pick1, while page One has none. The 32 checks of the template Many are there to make the form
// taller than a screen.
const char* const kDescription = R"(<description>
  <window name="Form" title="Form">
    <combo value="optical" label="Optical A" items="ADAT|S/PDIF"/>
    <combo value="dest" label="Send To" rows="matrix"/>
    <text value="message"/>
    <radio value="kind" item="0" label="FireWire" enable="fwOn"/>
    <radio value="kind" item="1" label="USB" enable="usbOn"/>
    <check value="inactive" label="Inactive"/>
    <tabs value="page">
      <page index="0" label="One"><check value="many0" label="First"/></page>
      <page index="1" label="Two" value="pick1"><check value="many1" label="Second"/></page>
    </tabs>
    <subview controller="" template="Many"/>
  </window>
  <template name="Many">
    <check value="many2"/><check value="many3"/><check value="many4"/><check value="many5"/>
    <check value="many6"/><check value="many7"/><check value="many8"/><check value="many9"/>
    <check value="many10"/><check value="many11"/><check value="many12"/><check value="many13"/>
    <check value="many14"/><check value="many15"/><check value="many16"/><check value="many17"/>
    <check value="many18"/><check value="many19"/><check value="many20"/><check value="many21"/>
    <check value="many22"/><check value="many23"/><check value="many24"/><check value="many25"/>
    <check value="many26"/><check value="many27"/><check value="many28"/><check value="many29"/>
    <check value="many30"/><check value="many31"/><check value="many32"/><check value="many33"/>
  </template>
</description>)";

// A window with a table alone, and a control that hides while inactive.
const char* const kTableDescription = R"(<description>
  <window name="Form" title="Form">
    <matrix value="matrix" label="Return Level"/>
    <check value="inactive" label="Hidden" inactive="hidden"/>
  </window>
</description>)";

// Opens the window "Form" of a description with a given presenter, on a fresh FormController. The
// test body picks the presenter, headless or Qt, and drives the window; TearDown takes the objects
// apart.
class FormTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the calling test, so window can still be null
    // after it returns.
    void open(Presenter* presenter, const char* text = kDescription)
    {
        registry.setPresenter(presenter);
        description = new GuiDescription(registry);
        ASSERT_EQ(description->loadDescriptionText(text), resultOk) << description->lastError();
        IWindow* w = nullptr;
        ASSERT_EQ(description->createWindow("Form", controller, &w), resultOk);
        window = static_cast<Window*>(w);
        window->open();
    }
    void TearDown() override
    {
        // The window goes first, then the description it was created from, and the controller
        // last. The null checks cover an open that stopped half way or was never called.
        if (window) {
            window->dispose();
            window->release();
        }
        if (description)
            description->release();
        controller->release();
    }
    FormController* controller = new FormController;
    WindowRegistry registry;
    GuiDescription* description = nullptr;
    Window* window = nullptr;
};

} // namespace

// Picks values through userSet by the texts a person would see, then checks the answer, the stored
// integer and the changes the controller heard of.
TEST_F(FormTest, IntegersAreChosenByTheirTextsAndRadiosOnlyWhileUsable)
{
    ScriptedAnswers answers;
    HeadlessPresenter headless(answers);
    open(&headless);
    FormControl* optical = window->findControl("optical");
    ASSERT_NE(optical, nullptr);
    EXPECT_EQ(optical->choices(), (std::vector<std::string>{"ADAT", "S/PDIF"}));
    EXPECT_EQ(optical->text(), "ADAT");
    FormControl* dest = window->findControl("dest");
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->choices(), (std::vector<std::string>{"Mix 1 L/R", "Mix 2 L/R", "Mix 3 L/R", "Mix 4 L/R"}));

    struct Case {
        const char* value;
        const char* text;
        bool taken;
        int32 after;
    };
    // The rows run in order on one window, so each builds on the last. "S/PDIF" sets optical to 1,
    // and the refused "Toslink" must leave that 1 in place; likewise "USB" sets kind to 1 and the
    // two refused tries at FireWire keep it.
    const Case cases[] = {
        {"optical", "S/PDIF", true, 1},
        {"optical", "Toslink", false, 1},  // no such item
        {"dest", "Mix 3 L/R", true, 2},
        {"kind", "USB", true, 1},
        {"kind", "FireWire", false, 1},    // its enable value is inactive
        {"kind", "0", false, 1},           // by item number, as unusable
        {"page", "Two", true, 0},          // picked through the page's own value
        {"inactive", "on", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window->userSet(c.value, c.text), c.taken) << c.value << " " << c.text;
        EXPECT_EQ(controller->value(c.value).getInt(), c.after) << c.value << " " << c.text;
    }
    EXPECT_EQ(window->findControl("optical")->text(), "S/PDIF");
    EXPECT_EQ(window->findControl("dest")->text(), "Mix 3 L/R");
    // Only the four accepted rows show up. Picking page Two is recorded as pick1=1, not as a
    // change of page, and refused picks reach the controller not at all.
    EXPECT_EQ(controller->changes, (std::vector<std::string>{"optical=1", "dest=2", "kind=1", "pick1=1"}));

    // The same pick, "0", that was refused above is taken once fwOn is active, which shows that
    // the enable value alone held it back.
    controller->value("fwOn").setActive(true);
    EXPECT_TRUE(window->userSet("kind", "0"));
    EXPECT_EQ(controller->value("kind").getInt(), 0);
    window->close(true);
    // The presenter is a local of this test and is gone before TearDown runs, so the registry must
    // let go of it here.
    registry.setPresenter(nullptr);
}

// The same form in real widgets: what they show at first, then changes sent both ways between
// widgets and values.
TEST_F(FormTest, QtShowsTheTextsReadOnlyTextsDisabledControlsAndScrolls)
{
    app();
    ScriptedAnswers answers;
    QtPresenter qt(answers);
    open(&qt);
    QApplication::processEvents();  // shown once its opening call returned
    QWidget* shown = nullptr;
    // Searches the visible top-level widgets by object name, since the presenter returns no widget
    // to the test.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "Form" && top->isVisible())
            shown = top;
    ASSERT_NE(shown, nullptr);

    QComboBox* optical = nullptr;
    QComboBox* dest = nullptr;
    // The combo boxes are told apart by length: optical has two items from its own list, dest has
    // four from the matrix rows.
    for (QComboBox* c : shown->findChildren<QComboBox*>())
        (c->count() == 2 ? optical : dest) = c;
    ASSERT_NE(optical, nullptr);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(optical->currentText(), "ADAT");
    EXPECT_EQ(optical->itemText(1), "S/PDIF");
    EXPECT_EQ(dest->currentText(), "Mix 1 L/R");
    // The range of dest starts at 0, so list index 3, "Mix 4 L/R", is also the value 3.
    dest->setCurrentIndex(3);
    EXPECT_EQ(controller->value("dest").getInt(), 3);

    // A text is shown, not offered for editing.
    EXPECT_TRUE(shown->findChildren<QLineEdit*>().isEmpty());
    bool textShown = false;
    for (QLabel* l : shown->findChildren<QLabel*>())
        textShown = textShown || l->text() == "Hello there.";
    EXPECT_TRUE(textShown);

    // Inactive controls are disabled from the start and follow their values.
    std::map<QString, QAbstractButton*> buttons;
    // Checks and radio buttons alike are filed by label. A repeated label keeps only the last
    // button, so the three looked up here must stay unique in the form.
    for (QAbstractButton* b : shown->findChildren<QAbstractButton*>())
        buttons[b->text()] = b;
    ASSERT_TRUE(buttons.count("FireWire") && buttons.count("USB") && buttons.count("Inactive"));
    EXPECT_FALSE(buttons["Inactive"]->isEnabled());
    EXPECT_FALSE(buttons["FireWire"]->isEnabled());
    EXPECT_TRUE(buttons["USB"]->isEnabled());
    EXPECT_TRUE(buttons["FireWire"]->isChecked());  // kind 0
    buttons["USB"]->click();
    EXPECT_EQ(controller->value("kind").getInt(), 1);
    EXPECT_TRUE(buttons["USB"]->isChecked());
    EXPECT_FALSE(buttons["FireWire"]->isChecked());
    // No events are processed between these calls and the checks, so the buttons must follow their
    // values at once.
    controller->value("fwOn").setActive(true);
    controller->value("inactive").setActive(true);
    EXPECT_TRUE(buttons["FireWire"]->isEnabled());
    EXPECT_TRUE(buttons["Inactive"]->isEnabled());

    // Pages are tabs bound to their value, both ways.
    auto tabs = shown->findChildren<QTabWidget*>();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0]->tabText(1), "Two");
    // From value to tab first. Then back: page One has no value of its own, so choosing its tab
    // writes its index, 0, to page.
    controller->value("page").setInt(1, false);
    EXPECT_EQ(tabs[0]->currentIndex(), 1);
    tabs[0]->setCurrentIndex(0);
    EXPECT_EQ(controller->value("page").getInt(), 0);
    // Page Two has its own value, so choosing its tab sets pick1 to 1 and leaves page at 0, even
    // though the tab was switched.
    tabs[0]->setCurrentIndex(1);
    EXPECT_EQ(controller->value("pick1").getInt(), 1);
    EXPECT_EQ(controller->value("page").getInt(), 0);  // the controller's to set

    // Taller than the screen: the window stays on it and its form scrolls.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(shown->height(), screen.height());
    auto* scroll = shown->findChild<QScrollArea*>("formScroll");
    ASSERT_NE(scroll, nullptr);
    // Another turn of the event loop, so the layout can settle before the scroll range is read.
    QApplication::processEvents();
    // A maximum above 0 means the form is taller than the part of it that is visible.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    window->close(true);
    registry.setPresenter(nullptr);
}

// A table alone in its window shows every column's header whole; a control
// marked inactive="hidden" is hidden while its value is inactive, not greyed.
TEST_F(FormTest, ATableShowsItsWholeHeaderAndAnInactiveControlMayHide)
{
    app();
    ScriptedAnswers answers;
    QtPresenter qt(answers);
    // Set before the window opens, so the table is built with 12 rows from the start. RowNames has
    // names for the first four only.
    controller->value("matrix").setRowCount(12);  // more than it shows: it scrolls
    open(&qt, kTableDescription);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();  // shown, laid out, the header's sections fitted
    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "Form" && top->isVisible())
            shown = top;
    ASSERT_NE(shown, nullptr);

    auto* table = shown->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < table->columnCount(); ++c) {
        const std::string what = table->horizontalHeaderItem(c)->text().toStdString();
        // Two checks for each column: it is at least as wide as its header asks for, and its right
        // edge lies inside the header's visible width. A column starting at 120 and 80 wide, for
        // instance, needs a viewport of 200 or more.
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << what << " is cut";
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), header->viewport()->width())
            << what << " runs past the table";
    }

    QCheckBox* hidden = nullptr;
    for (QCheckBox* b : shown->findChildren<QCheckBox*>())
        if (b->text() == "Hidden")
            hidden = b;
    ASSERT_NE(hidden, nullptr);
    // Found yet not visible: the check box exists from the start and is only hidden, so activating
    // its value can show it without rebuilding the form.
    EXPECT_FALSE(hidden->isVisible());
    controller->value("inactive").setActive(true);
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_TRUE(hidden->isEnabled());
    // Switched back as well, so that hiding is shown to follow the value and not just the state at
    // opening.
    controller->value("inactive").setActive(false);
    EXPECT_FALSE(hidden->isVisible());
    window->close(true);
    registry.setPresenter(nullptr);
}

} // namespace stavio_test
