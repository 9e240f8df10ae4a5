// The dialog that lists the updatable items: per row whether to download
// and whether to install, name and file, version, release notes and the
// remarks on items that go together.
#pragma once

#include "UpdateAction.h"
#include "UpdateXmlReader.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// [main thread] all methods.
class MyTableWidget : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTableWidgetItem* pressed_ = nullptr;
    QPersistentModelIndex pressedIndex_;
};

// [main thread] all methods.
class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool pressed_ = false;
    int pressedRow_ = -1;
};

// [main thread] all methods.
class Ui_ConfirmUpdateDialog {
public:
    QGridLayout* gridLayout;
    QLabel* label_found;
    MyTableWidget* tableWidget;
    QLabel* label_to_download;
    QLineEdit* lineEdit_download;
    QPushButton* pushButton_browse;
    QLabel* label_warning;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButton_start;
    QPushButton* pushButton_cancel;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// [main thread] all methods.
class ConfirmUpdateDlg : public QDialog, public Ui_ConfirmUpdateDialog {
    Q_OBJECT
public:
    enum Column { COL_DOWNLOAD, COL_UPDATE, COL_NAME, COL_VERSION, COL_NOTES, COL_REMARKS, COL_COUNT };

    explicit ConfirmUpdateDlg(QWidget* parent);
    ~ConfirmUpdateDlg() override;

    void append(const UpdateItem* item);
    // One download step per row chosen for download, in row order.
    void getActionList(UpdateActionList& list);
    static QString makeVerString(const QString& version, bool isFirmware);

public slots:
    void accept() override;
    void onStart();
    void onBrowse();
    void itemChanged(QTableWidgetItem* cell);
    void itemClicked(QTableWidgetItem* cell);
    void finish_showPDF(bool ok);

private:
    void addRemark(int row, const QString& line);
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool on);

    NewObjList<ItemData> itemDataList_;
};
