/*
 * Lets the user choose which offered updates to download and which of these to install, and turns
 * the choice into download actions. append() adds a table row per offered item, and the index of a
 * row is also the index of its data in itemDataList_. The check boxes and the release-notes
 * buttons are painted and operated by the delegate, which writes to the model; the resulting
 * itemChanged signal keeps the boxes of a row, and of rows that belong together, in step. Once the
 * dialog is accepted, the caller reads the checked rows with getActionList(), while the dialog
 * still exists.
 */
#include "ConfirmUpdateDlg.h"

#include "AppConstants.h"
#include "DownloadPrg.h"
#include "MyMessageBox.h"
#include "MySettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {

// What the role holds depends on the column: the file's address in the download cell, the item's
// flags in the update cell, the address of the notes in the release-notes cell.
constexpr int kUserData = Qt::UserRole;  // role 32
constexpr double kRowGrowth = 1.25;

QString trDlg(const char* text) { return QCoreApplication::translate("ConfirmUpdateDlg", text); }

// Grows from the current height, so calls add up: 30 becomes int(37.5) = 37, and the next call
// makes it int(46.25) = 46.
void growRow(QTableWidget* table, int row)
{
    table->setRowHeight(row, int(table->rowHeight(row) * kRowGrowth));
}

}  // namespace

// ---- form ----

void Ui_ConfirmUpdateDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("ConfirmUpdateDialog"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->resize(763, 326);
    dialog->setSizeGripEnabled(true);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    label_found = new QLabel(dialog);
    label_found->setObjectName(QStringLiteral("label_found"));
    QFont font;
    font.setPointSize(12);
    font.setBold(true);
    label_found->setFont(font);
    gridLayout->addWidget(label_found, 0, 0, 1, 1);

    tableWidget = new MyTableWidget(dialog);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // The header items have to exist before retranslateUi() runs at the end, since it sets their
    // text without testing for null.
    tableWidget->setColumnCount(ConfirmUpdateDlg::COL_COUNT);
    for (int c = 0; c < ConfirmUpdateDlg::COL_COUNT; ++c)
        tableWidget->setHorizontalHeaderItem(c, new QTableWidgetItem);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    // Stops cell editors from opening; the check boxes still work, because the view hands its
    // events to the delegate's editorEvent() first.
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->horizontalHeader()->setHighlightSections(false);
    tableWidget->verticalHeader()->setVisible(false);
    gridLayout->addWidget(tableWidget, 1, 0, 1, 3);

    label_to_download = new QLabel(dialog);
    label_to_download->setObjectName(QStringLiteral("label_to_download"));
    gridLayout->addWidget(label_to_download, 2, 0, 1, 1);

    lineEdit_download = new QLineEdit(dialog);
    lineEdit_download->setObjectName(QStringLiteral("lineEdit_download"));
    lineEdit_download->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gridLayout->addWidget(lineEdit_download, 3, 0, 1, 2);

    pushButton_browse = new QPushButton(dialog);
    pushButton_browse->setObjectName(QStringLiteral("pushButton_browse"));
    gridLayout->addWidget(pushButton_browse, 3, 2, 1, 1);

    label_warning = new QLabel(dialog);
    label_warning->setObjectName(QStringLiteral("label_warning"));
    label_warning->setTextFormat(Qt::PlainText);
    label_warning->setWordWrap(true);
    gridLayout->addWidget(label_warning, 4, 0, 1, 2);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    pushButton_start = new QPushButton(dialog);
    pushButton_start->setObjectName(QStringLiteral("pushButton_start"));
    pushButton_start->setDefault(true);
    horizontalLayout->addWidget(pushButton_start);
    pushButton_cancel = new QPushButton(dialog);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    horizontalLayout->addWidget(pushButton_cancel);
    gridLayout->addLayout(horizontalLayout, 5, 1, 1, 1);

    retranslateUi(dialog);
}

void Ui_ConfirmUpdateDialog::retranslateUi(QDialog* dialog)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("ConfirmUpdateDialog", text); };
    dialog->setWindowTitle(tr("Confirm Update"));
    label_found->setText(tr("Found new version !"));
    // Picked by column number, so the order has to follow the COL_ constants, and a new column
    // needs its text here.
    const char* headers[] = {"Download", "Update", "Name", "Version", "Release Notes", "Remarks"};
    for (int c = 0; c < ConfirmUpdateDlg::COL_COUNT; ++c)
        tableWidget->horizontalHeaderItem(c)->setText(tr(headers[c]));
    label_to_download->setText(tr("Download to"));
    pushButton_browse->setText(tr("Browse..."));
    label_warning->setText(tr("Before updating, refer to the release notes to check that your computer satisfies "
                              "the system requirements. "));
    pushButton_start->setText(tr("Start"));
    pushButton_cancel->setText(tr("Cancel"));
}

// ---- table and delegate ----

void MyTableWidget::mousePressEvent(QMouseEvent* event)
{
    // A press on a release-notes cell is remembered so that mouseMoveEvent() can raise the button
    // again when the pointer leaves it. The delegate sinks it, but gets move events for the cell
    // under the pointer and so does not see the pressed one being left.
    QTableWidgetItem* cell = itemAt(event->pos());
    if (cell && cell->column() == ConfirmUpdateDlg::COL_NOTES) {
        pressed_ = cell;
        pressedIndex_ = indexFromItem(cell);
    }
    QTableWidget::mousePressEvent(event);
}

void MyTableWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The persistent index turns invalid if the row goes away, and it is tested before the raw
    // pointer is used. Display data false means a raised button; coming back to the cell sinks it
    // again through the delegate.
    if (pressed_ && pressedIndex_.isValid() && itemAt(event->pos()) != pressed_)
        pressed_->setData(Qt::DisplayRole, false);
    QTableWidget::mouseMoveEvent(event);
}

void MyTableWidget::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = nullptr;
    pressedIndex_ = QPersistentModelIndex();
    QTableWidget::mouseReleaseEvent(event);
}

// The two check box columns are drawn by the base class in a small rectangle in the middle of the
// cell, as the base class alone would put the box at the left edge. The release-notes column is a
// painted push button, not a widget. Other columns are drawn as usual.
void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (index.column() == ConfirmUpdateDlg::COL_DOWNLOAD || index.column() == ConfirmUpdateDlg::COL_UPDATE) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
        const QRect cell = option.rect.adjusted(margin, 0, -margin, 0);
        QSize box = option.decorationSize;
        // A little wider than the indicator, to leave room for the margin the base class puts
        // before it.
        box.rwidth() += 5;
        opt.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, box, cell);
        opt.displayAlignment = Qt::AlignCenter;
        opt.text.clear();
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    if (index.column() == ConfirmUpdateDlg::COL_NOTES) {
        QStyleOptionButton button;
        button.rect = option.rect;
        button.text = QCoreApplication::translate("ItemDelegate", "Release Notes");
        const bool enabled = index.flags() & Qt::ItemIsEnabled;
        // The button's pressed look is the cell's display value, which editorEvent() and the
        // table's mouseMoveEvent() set. A cell without notes is not enabled and is drawn greyed.
        button.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                       (index.data(Qt::DisplayRole).toBool() ? QStyle::State_Sunken : QStyle::State_Raised);
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// Returns true only when a check box was toggled. For the release-notes column it just keeps the
// button's look up to date and returns false, leaving the event to the table, whose itemClicked
// signal opens the notes.
bool ItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // Done for a release over any column, so a drag that ends elsewhere does not leave a press
    // behind.
    if (event->type() == QEvent::MouseButtonRelease) {
        pressed_ = false;
        pressedRow_ = -1;
    }
    if (index.column() == ConfirmUpdateDlg::COL_NOTES) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressed_ = true;
            pressedRow_ = index.row();
            model->setData(index, true, Qt::DisplayRole);
            return false;
        case QEvent::MouseMove:
            // Sinks the button again only in the row where the press began; dragging onto another
            // row's button leaves that one raised.
            if (pressed_ && pressedRow_ == index.row())
                model->setData(index, true, Qt::DisplayRole);
            return false;
        case QEvent::MouseButtonRelease:
            model->setData(index, false, Qt::DisplayRole);
            return false;
        default:
            return false;
        }
    }
    // Leaves out the update cells of manual items, which have no check state, and those switched
    // off by a group rule in append().
    const Qt::ItemFlags flags = model->flags(index);
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !state.isValid())
        return false;
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget);
        QRect check = QStyle::alignedRect(option.direction, Qt::AlignCenter, option.decorationSize, option.rect);
        // Follows the place where paint() puts the indicator, so that clicks beside the box do
        // nothing. With a margin of 2 the left edge moves in by 2 * 2 + 2 = 6 pixels.
        check.setLeft(check.left() + 2 * margin + 2);
        toggle = check.contains(static_cast<QMouseEvent*>(event)->pos());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle)
        return false;
    const Qt::CheckState next = state.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    // Raises itemChanged on the table, and so the coupling of the boxes in
    // ConfirmUpdateDlg::itemChanged().
    return model->setData(index, next, Qt::CheckStateRole);
}

// ---- dialog ----

ConfirmUpdateDlg::ConfirmUpdateDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(pushButton_start, &QPushButton::clicked, this, &ConfirmUpdateDlg::onStart);
    connect(pushButton_browse, &QPushButton::clicked, this, &ConfirmUpdateDlg::onBrowse);
    connect(pushButton_cancel, &QPushButton::clicked, this, &ConfirmUpdateDlg::reject);
    connect(tableWidget, &QTableWidget::itemChanged, this, &ConfirmUpdateDlg::itemChanged);
    connect(tableWidget, &QTableWidget::itemClicked, this, &ConfirmUpdateDlg::itemClicked);
    tableWidget->setItemDelegate(new ItemDelegate(tableWidget));
    tableWidget->setColumnWidth(COL_NAME, 150);
    tableWidget->setColumnWidth(COL_NOTES, 150);

    // The folder of the last accepted dialog is taken as it is, even if it is gone by now;
    // onStart() tests it. Only the default, "Downloads" in the personal folder, is created here.
    QString folder = MySettings().value(NS_MySettings::KEY_DOWNLOAD).toString();
    if (folder.isEmpty()) {
        folder = MySettings::getPersonalFolder();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += QStringLiteral("Downloads");
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
    }
    lineEdit_download->setText(folder);
}

ConfirmUpdateDlg::~ConfirmUpdateDlg()
{
    // The cells go with the table; no change may reach the rows' data then.
    tableWidget->disconnect(this);
}

// The top byte is the major number and the next the minor, both printed in decimal. 0x010A0300
// reads "V1.10" for firmware, which shows two parts with the second padded to two digits, and
// "V1.10.3" for other software. Several versions separated by slashes are converted one by one and
// joined again.
QString ConfirmUpdateDlg::makeVerString(const QString& version, bool isFirmware)
{
    QStringList out;
    for (const QString& piece : version.split(QLatin1Char('/'))) {
        const quint32 v = UpdateXmlReader::hexVersion(piece);
        if (isFirmware)
            out << QString::asprintf("V%d.%02d", int(v >> 24), int((v >> 16) & 0xFF));
        else
            out << QString::asprintf("V%d.%d.%d", int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF));
    }
    return out.join(QLatin1Char('/'));
}

// A missing cell and one without a check state, such as the update cell of a manual item, both
// count as not checked.
bool ConfirmUpdateDlg::isChecked(int row, int column) const
{
    QTableWidgetItem* cell = tableWidget->item(row, column);
    return cell && cell->checkState() == Qt::Checked;
}

// Raises itemChanged unless the table's signals are blocked, so outside append() the coupled boxes
// follow.
void ConfirmUpdateDlg::setChecked(int row, int column, bool on)
{
    if (QTableWidgetItem* cell = tableWidget->item(row, column))
        cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// The first remark fits the row as it is; each further line makes the row taller. The remarks cell
// has to be in place already, or the line is dropped.
void ConfirmUpdateDlg::addRemark(int row, const QString& line)
{
    QTableWidgetItem* cell = tableWidget->item(row, COL_REMARKS);
    if (!cell)
        return;
    const QString text = cell->text();
    if (text.isEmpty()) {
        cell->setText(line);
        return;
    }
    cell->setText(text + QLatin1Char('\n') + line);
    growRow(tableWidget, row);
}

// Adds one row and settles how it relates to the rows before it. Items can come in any order,
// because the group pass looks at the earlier rows again each time.
void ConfirmUpdateDlg::append(const UpdateItem* item)
{
    const ItemData& data = item->data;
    // The dialog keeps its own copy, appended together with the row so that list index and row
    // number agree; itemChanged() and getActionList() rely on that.
    itemDataList_.append(new ItemData(data));
    const int row = tableWidget->rowCount();
    // The cells are filled one at a time, and itemChanged() must not act on a half-built row. The
    // earlier blocking state is put back at the end.
    const bool blocked = tableWidget->blockSignals(true);
    tableWidget->insertRow(row);
    growRow(tableWidget, row);

    // Comes first, since addRemark() needs the cell.
    tableWidget->setItem(row, COL_REMARKS, new QTableWidgetItem);
    if (data.isManual()) {
        addRemark(row, trDlg("The %1 cannot be updated automatically. Refer to the installation guide or release "
                             "notes to update the %1 manually")
                           .arg(data.name));
    } else if (data.hasPackNo()) {
        // Names each earlier row that shares a pack number with this one. itemChanged() later
        // switches the update boxes of such rows together.
        for (int r = 0; r < row; ++r) {
            const ItemData* earlier = itemDataList_.at(r);
            if (earlier->hasPackNo() && ItemData::isContainSameNo(earlier->packNo, data.packNo))
                addRemark(row, trDlg("The %1 also needs to be updated.").arg(earlier->name));
        }
    }

    auto* download = new QTableWidgetItem;
    download->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    download->setCheckState(Qt::Checked);
    download->setData(kUserData, item->file);
    tableWidget->setItem(row, COL_DOWNLOAD, download);

    auto* update = new QTableWidgetItem;
    // The group pass below reads these flags back from the cell for this row too, so they are set
    // and the cell is put in the table before it.
    update->setData(kUserData, data.flags);
    if (data.isManual()) {
        // A manual item can still be downloaded, but its update box is left without a check state
        // and cannot be operated.
        update->setFlags(Qt::NoItemFlags);
    } else {
        update->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        update->setCheckState(Qt::Checked);
    }
    tableWidget->setItem(row, COL_UPDATE, update);

    // Within a group, only the items with the lowest order can be updated in this run. Say B has
    // order 2 and comes first: it stays enabled. When A with order 1 follows, A becomes the first
    // and B is switched off with a remark naming A. C with order 3 is switched off as soon as it
    // is appended. An item may be in several groups, and each is treated in turn.
    if (!data.isManual() && data.hasGroup()) {
        for (auto g = data.group.cbegin(); g != data.group.cend(); ++g) {
            const int groupNo = g.key();
            int firstRow = row;
            int firstOrder = g.value();
            QString firstName = data.name;
            for (int r = 0; r < row; ++r) {
                const ItemData* earlier = itemDataList_.at(r);
                if (earlier->isManual() || !earlier->hasGroup() || !earlier->group.contains(groupNo))
                    continue;
                // Strictly smaller, so on a tie with the new row the new row stays the one named.
                if (earlier->group.value(groupNo) < firstOrder) {
                    firstRow = r;
                    firstOrder = earlier->group.value(groupNo);
                    firstName = earlier->name;
                }
            }
            // Runs over the earlier rows as well, because the new row may be the one they have to
            // wait for. Rows with the same order as the first stay enabled.
            for (int r = 0; r <= row; ++r) {
                const quint32 flags = tableWidget->item(r, COL_UPDATE)->data(kUserData).toUInt();
                const ItemData* rowData = itemDataList_.at(r);
                if ((flags & ItemData::FLAG_MANUAL) || !(flags & ItemData::FLAG_GROUP) ||
                    !rowData->group.contains(groupNo) || r == firstRow || rowData->group.value(groupNo) <= firstOrder)
                    continue;
                QTableWidgetItem* rowUpdate = tableWidget->item(r, COL_UPDATE);
                // Once the cell is disabled, itemChanged() no longer checks it along with the
                // download box, so the user can still fetch the file without installing it.
                rowUpdate->setFlags(rowUpdate->flags() & ~Qt::ItemIsEnabled);
                rowUpdate->setCheckState(Qt::Unchecked);
                // Cleared by hand, as the blocked signals keep itemChanged() from running.
                setChecked(r, COL_DOWNLOAD, false);
                const QString line = trDlg("The %1 needs to be updated in advance. After the update, the %2 can be "
                                           "updated by opening this screen.")
                                         .arg(firstName, rowData->name);
                // Every later item of the group brings this pass by again, so the same line must
                // not be added twice. A different first item gives a different line and is added.
                if (!tableWidget->item(r, COL_REMARKS)->text().split(QLatin1Char('\n')).contains(line))
                    addRemark(r, line);
            }
        }
    }

    tableWidget->setItem(row, COL_NAME,
                         new QTableWidgetItem(data.name + QLatin1Char('\n') + QUrl(item->file).fileName()));
    tableWidget->setItem(row, COL_VERSION, new QTableWidgetItem(makeVerString(item->version, data.isFirmware)));
    auto* notes = new QTableWidgetItem;
    notes->setData(kUserData, item->releaseNotes);
    // A disabled cell is painted as a greyed button, and itemClicked() ignores it.
    if (item->releaseNotes.isEmpty())
        notes->setFlags(notes->flags() & ~Qt::ItemIsEnabled);
    tableWidget->setItem(row, COL_NOTES, notes);
    tableWidget->blockSignals(blocked);
    // "Start" follows the rows now there.
    itemChanged(download);
}

// Setting another box from here enters this slot again through the signal. That comes to an end
// because a QTableWidgetItem set to the value it already has emits nothing. Changes to the look of
// a release-notes button arrive here too and match neither branch.
void ConfirmUpdateDlg::itemChanged(QTableWidgetItem* cell)
{
    if (!cell)
        return;
    // A cell that is not in the table has row -1.
    const int row = cell->row();
    if (row < 0 || row >= itemDataList_.size())
        return;
    const ItemData* data = itemDataList_.at(row);
    if (cell->column() == COL_DOWNLOAD) {
        // Start is enabled while at least one download is checked; the update boxes do not count
        // for it.
        bool any = false;
        for (int r = 0; r < tableWidget->rowCount(); ++r)
            any = any || isChecked(r, COL_DOWNLOAD);
        pushButton_start->setEnabled(any);
        if (!data->isManual()) {
            QTableWidgetItem* update = tableWidget->item(row, COL_UPDATE);
            // Checking the download also checks the update where that is allowed, and unchecking
            // it clears the update, since a file that is not fetched cannot be installed.
            if (cell->checkState() == Qt::Checked) {
                if (update && (update->flags() & Qt::ItemIsEnabled))
                    update->setCheckState(Qt::Checked);
            } else if (update) {
                update->setCheckState(Qt::Unchecked);
            }
        }
    } else if (cell->column() == COL_UPDATE && (cell->flags() & Qt::ItemIsEnabled)) {
        const bool on = cell->checkState() == Qt::Checked;
        // An update needs its file, so the download is switched on with it. Clearing the update
        // leaves the download as it is.
        if (on)
            setChecked(row, COL_DOWNLOAD, true);
        // Items sharing a pack number are updated together or not at all. If A and B share one,
        // checking B's update checks A's update and both downloads; clearing A's download clears
        // A's update and thereby B's, while B's download stays checked.
        if (data->hasPackNo()) {
            for (int r = 0; r < tableWidget->rowCount(); ++r) {
                const ItemData* other = itemDataList_.at(r);
                if (r == row || other->isManual() || !other->hasPackNo() ||
                    !ItemData::isContainSameNo(other->packNo, data->packNo))
                    continue;
                QTableWidgetItem* update = tableWidget->item(r, COL_UPDATE);
                // A partner held back by a group rule, or without an update cell, is passed over.
                if (!update || !(update->flags() & Qt::ItemIsEnabled))
                    continue;
                if ((update->checkState() == Qt::Checked) != on)
                    update->setCheckState(on ? Qt::Checked : Qt::Unchecked);
                if (on)
                    setChecked(r, COL_DOWNLOAD, true);
            }
        }
    }
}

void ConfirmUpdateDlg::itemClicked(QTableWidgetItem* cell)
{
    if (!cell || cell->column() != COL_NOTES || !(cell->flags() & Qt::ItemIsEnabled))
        return;
    auto* show = new ShowPDF(this, cell->data(kUserData).toString());
    // Owned by the dialog, so a viewer step that has not reported when the dialog goes is freed
    // with it.
    show->setParent(this);
    connect(show, &UpdateAction::finished, this, &ConfirmUpdateDlg::finish_showPDF);
    show->exec();
}

void ConfirmUpdateDlg::finish_showPDF(bool)
{
    // Deleted later, because the step is still emitting the signal that led here.
    if (QObject* s = sender()) {
        s->disconnect(this);
        s->deleteLater();
    }
}

void ConfirmUpdateDlg::onBrowse()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QString(), lineEdit_download->text(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty answer means the user canceled, and the folder in the field is kept.
    if (!chosen.isEmpty())
        lineEdit_download->setText(chosen);
}

// A folder typed by hand has to exist; it is not created here. If it does not, the dialog stays
// open with the field focused.
void ConfirmUpdateDlg::onStart()
{
    const QString folder = lineEdit_download->text();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        accept();
        return;
    }
    MyMessageBox::warning(this, trDlg("The folder %1 \ndoesn't exist.").arg(folder));
    lineEdit_download->setFocus();
}

void ConfirmUpdateDlg::accept()
{
    // The folder is remembered only when the dialog is accepted, so canceling leaves the stored
    // one alone.
    MySettings().setValue(NS_MySettings::KEY_DOWNLOAD, lineEdit_download->text());
    QDialog::accept();
}

// One download per row with its download box checked, in the order of the rows, which is also the
// order ConfirmUpdate starts them in. The update box decides whether the file is installed
// afterwards or just saved.
void ConfirmUpdateDlg::getActionList(UpdateActionList& list)
{
    for (int r = 0; r < tableWidget->rowCount(); ++r) {
        if (!isChecked(r, COL_DOWNLOAD))
            continue;
        // The actions get the dialog's parent, not the dialog, as their parent widget, because
        // they run after the dialog has been destroyed.
        list.append(new DownloadPrg(parentWidget(), tableWidget->item(r, COL_DOWNLOAD)->data(kUserData).toString(),
                                    lineEdit_download->text(), isChecked(r, COL_UPDATE), itemDataList_.at(r)));
    }
}
