// The confirm dialog: rows, the links between rows (pack numbers, groups),
// manual items, "Start", version texts and the download folder.
#include "ConfirmUpdateDlg.h"

#include "DownloadPrg.h"
#include "MySettings.h"
#include "TestApp.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using Dlg = ConfirmUpdateDlg;

// An empty packs or groups argument also leaves its flag off, so item("Main") is linked to no
// other row. In groups the key is the group and the value the order within it: {{1, 2}} is the
// second member of group 1.
UpdateItem item(const QString& name, QList<int> packs = {}, QMap<int, int> groups = {}, bool manual = false,
                const QString& notes = QString())
{
    UpdateItem i;
    i.data.name = name;
    i.data.packNo = packs;
    i.data.group = groups;
    i.data.flags = (packs.isEmpty() ? 0u : quint32(ItemData::FLAG_PACKNO)) |
                   (groups.isEmpty() ? 0u : quint32(ItemData::FLAG_GROUP)) | (manual ? quint32(ItemData::FLAG_MANUAL) : 0u);
    i.file = "http://127.0.0.1/" + name + ".zip";
    i.releaseNotes = notes;
    i.version = "01020000";
    i.data.isFirmware = true;
    return i;
}

class ConfirmUpdateDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        // The dialog reads the stored folder while it is constructed, so the setting has to be
        // written before the next line.
        MySettings().setValue(NS_MySettings::KEY_DOWNLOAD, folder.path());
        dlg = std::make_unique<Dlg>(&parent);
    }
    void TearDown() override { MySettings().remove(NS_MySettings::KEY_DOWNLOAD); }

    bool checked(int row, int col) const { return dlg->tableWidget->item(row, col)->checkState() == Qt::Checked; }
    bool enabled(int row, int col) const { return dlg->tableWidget->item(row, col)->flags() & Qt::ItemIsEnabled; }
    QString remarks(int row) const { return dlg->tableWidget->item(row, Dlg::COL_REMARKS)->text(); }
    // Changing the item emits the table's change signal, as a click does. The tests read the
    // linked cells right after the call, so the dialog has to react before setCheckState returns.
    void set(int row, int col, bool on)
    {
        dlg->tableWidget->item(row, col)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    // Members are constructed in this order and before SetUp, and a QWidget needs an existing
    // application, so this has to stay above parent.
    updtest::AppFirst app_;
    QTemporaryDir folder;
    QWidget parent;
    // Declared after parent and so destroyed before it. The other way round, parent would delete
    // its child dialog and the pointer would delete it a second time.
    std::unique_ptr<Dlg> dlg;
};

TEST_F(ConfirmUpdateDlgTest, RowsSharingAPackNumberInstallTogether)
{
    // The shared number is 3; the 5 matches nothing and must cause no remark. The remark stands in
    // the row added later and names the earlier one.
    const UpdateItem a = item("Main", {3}), b = item("Sub", {5, 3});
    dlg->append(&a);
    dlg->append(&b);
    EXPECT_EQ(remarks(0), "");
    EXPECT_EQ(remarks(1), "The Main also needs to be updated.");

    set(1, Dlg::COL_UPDATE, false);
    EXPECT_FALSE(checked(0, Dlg::COL_UPDATE));
    EXPECT_TRUE(checked(0, Dlg::COL_DOWNLOAD)) << "only the install choice moves";
    set(0, Dlg::COL_DOWNLOAD, false);
    set(1, Dlg::COL_DOWNLOAD, false);
    // With both downloads off, nothing is left to do, so "Start" is disabled.
    EXPECT_FALSE(dlg->pushButton_start->isEnabled());

    set(0, Dlg::COL_UPDATE, true);
    // One install check in row 0 has to restore four boxes: the install choice of both linked
    // rows, and the download each of them needs.
    for (int r = 0; r < 2; ++r) {
        EXPECT_TRUE(checked(r, Dlg::COL_UPDATE)) << r;
        EXPECT_TRUE(checked(r, Dlg::COL_DOWNLOAD)) << r;
    }
    EXPECT_TRUE(dlg->pushButton_start->isEnabled());
}

TEST_F(ConfirmUpdateDlgTest, ALaterMemberOfAGroupWaitsForTheFirstInEitherOrder)
{
    const QString remark =
        "The Boot needs to be updated in advance. After the update, the Main can be updated by opening this screen.";
    for (bool firstFirst : {true, false}) {
        dlg = std::make_unique<Dlg>(&parent);
        const UpdateItem first = item("Boot", {}, {{1, 1}}), second = item("Main", {}, {{1, 2}});
        dlg->append(firstFirst ? &first : &second);
        dlg->append(firstFirst ? &second : &first);
        // The row of the member with order 2: row 1 if it was appended second, row 0 if it came
        // first. In the latter case, appending "Boot" has to change a row that already exists.
        const int late = firstFirst ? 1 : 0, early = 1 - late;
        EXPECT_FALSE(enabled(late, Dlg::COL_UPDATE)) << firstFirst;
        EXPECT_FALSE(checked(late, Dlg::COL_UPDATE)) << firstFirst;
        EXPECT_FALSE(checked(late, Dlg::COL_DOWNLOAD)) << firstFirst;
        EXPECT_EQ(remarks(late), remark) << firstFirst;
        EXPECT_TRUE(enabled(early, Dlg::COL_UPDATE)) << firstFirst;
        EXPECT_TRUE(checked(early, Dlg::COL_DOWNLOAD)) << firstFirst;
        EXPECT_EQ(remarks(early), "") << firstFirst;
    }

    dlg = std::make_unique<Dlg>(&parent);
    const UpdateItem a = item("A", {}, {{1, 1}}), b = item("B", {}, {{1, 1}});
    dlg->append(&a);
    dlg->append(&b);
    EXPECT_TRUE(enabled(0, Dlg::COL_UPDATE) && enabled(1, Dlg::COL_UPDATE)) << "equal orders disable neither";
}

TEST_F(ConfirmUpdateDlgTest, AManualRowHasNoInstallChoiceButCanBeDownloaded)
{
    const UpdateItem manual = item("Driver", {}, {}, true, "http://h/notes.pdf"), plain = item("Main");
    dlg->append(&manual);
    dlg->append(&plain);
    QTableWidgetItem* update = dlg->tableWidget->item(0, Dlg::COL_UPDATE);
    EXPECT_EQ(update->flags(), Qt::NoItemFlags);
    // Qt draws a check box whenever this role holds a value, even on a disabled item, so clearing
    // the flags is not enough.
    EXPECT_FALSE(update->data(Qt::CheckStateRole).isValid()) << "no check box";
    EXPECT_EQ(remarks(0), "The Driver cannot be updated automatically. Refer to the installation guide or release "
                          "notes to update the Driver manually");
    EXPECT_TRUE(checked(0, Dlg::COL_DOWNLOAD));
    EXPECT_TRUE(enabled(0, Dlg::COL_NOTES));
    EXPECT_FALSE(enabled(1, Dlg::COL_NOTES)) << "no release notes";
    EXPECT_EQ(dlg->tableWidget->item(1, Dlg::COL_NAME)->text(), "Main\nMain.zip");

    set(1, Dlg::COL_DOWNLOAD, false);
    // Row 0 is still to be downloaded, and one download is enough to keep "Start" enabled.
    EXPECT_TRUE(dlg->pushButton_start->isEnabled());
    set(0, Dlg::COL_DOWNLOAD, false);
    EXPECT_FALSE(dlg->pushButton_start->isEnabled());
    set(1, Dlg::COL_DOWNLOAD, true);
    EXPECT_TRUE(checked(1, Dlg::COL_UPDATE)) << "download brings the install choice back";

    UpdateActionList actions;
    dlg->getActionList(actions);
    // Row 0 has its download off and yields no action, so the single entry belongs to "Main".
    ASSERT_EQ(actions.size(), 1);
    auto* download = qobject_cast<DownloadPrg*>(actions[0]);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->url(), plain.file);
    EXPECT_EQ(download->folder(), folder.path());
    EXPECT_TRUE(download->isInstall());
    EXPECT_EQ(download->itemData().name, "Main");
    EXPECT_EQ(download->parentWidget(), &parent) << "the dialog goes before the downloads end";
}

TEST_F(ConfirmUpdateDlgTest, EachRemarkLineGrowsTheRowByAQuarter)
{
    const UpdateItem a = item("A", {1}), b = item("B", {2}), c = item("C", {1, 2});
    dlg->append(&a);
    const int one = dlg->tableWidget->rowHeight(0);
    dlg->append(&b);
    dlg->append(&c);
    EXPECT_EQ(remarks(2), "The A also needs to be updated.\nThe B also needs to be updated.");
    // C shares 1 with A and 2 with B, hence two lines. They give 1.25 and not 1.5 times the
    // height: the first line fits in a normal row. The product is cut to an integer, so 30 becomes
    // 37.
    EXPECT_EQ(dlg->tableWidget->rowHeight(2), int(one * 1.25));
}

TEST_F(ConfirmUpdateDlgTest, VersionTexts)
{
    // Each pair of digits is a hexadecimal number: "02100000" has 0x02 and 0x10, which firmware
    // shows as V2.16, with two digits after the point. Other items show three numbers without
    // padding. "/" separates two versions, and empty or unreadable text counts as zeros.
    const struct {
        const char* version;
        bool firmware;
        const char* text;
    } cases[] = {
        {"01020000", true, "V1.02"},
        {"01020000/02100000", true, "V1.02/V2.16"},
        {"", true, "V0.00"},
        {"", false, "V0.0.0"},
        {"01020300", false, "V1.2.3"},
        {"0A000000/zz", false, "V10.0.0/V0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dlg::makeVerString(c.version, c.firmware).toStdString(), c.text) << c.version;
}

TEST_F(ConfirmUpdateDlgTest, AMissingFolderIsRefusedAndAnExistingOneRemembered)
{
    const UpdateItem a = item("Main");
    dlg->append(&a);
    EXPECT_EQ(dlg->lineEdit_download->text(), folder.path()) << "the stored folder is shown as stored";
    const QString missing = folder.path() + "/gone";
    dlg->lineEdit_download->setText(missing);
    {
        // The message box raised by onStart waits for an answer, so the driver has to exist before
        // the call.
        updtest::DialogDriver driver;
        dlg->onStart();
        ASSERT_EQ(driver.texts.size(), 1);
        EXPECT_EQ(driver.texts[0], "The folder " + missing + " \ndoesn't exist.");
    }
    // Rejected is also the result of a dialog that was never closed; the setting checked next
    // shows that the missing folder was not stored.
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(MySettings().value(NS_MySettings::KEY_DOWNLOAD).toString(), folder.path());

    dlg->lineEdit_download->setText(folder.path() + "/");
    dlg->onStart();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(MySettings().value(NS_MySettings::KEY_DOWNLOAD).toString(), folder.path() + "/");
}

TEST_F(ConfirmUpdateDlgTest, WithoutAStoredFolderDownloadsGoBelowTheDocuments)
{
    // The fixture's dialog has already read the stored folder, so the fallback shows only in a
    // dialog built after the removal.
    MySettings().remove(NS_MySettings::KEY_DOWNLOAD);
    Dlg fresh(&parent);
    QString expected = MySettings::getPersonalFolder();
    if (!expected.endsWith('/'))
        expected += '/';
    expected += "Downloads";
    EXPECT_EQ(fresh.lineEdit_download->text(), expected);
    EXPECT_TRUE(QDir(expected).exists());
}

}  // namespace
