/*
 * Shows a pane's presets as a list with buttons and a status line, and turns clicks and typed
 * names into calls on the shared PresetBrowser, which does the actual work. The dialogs only
 * gather a name or a file path and hand it to the same public methods that other code can call
 * directly. Those methods run one browser operation, then pass its outcome to report(), which
 * shows the error or clears it and rebuilds the list, so the view is read afresh from the browser
 * after success and failure alike.
 */
#include "PresetBrowserWidget.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace stavio {

PresetBrowserWidget::PresetBrowserWidget(PresetBrowser* b, QWidget* parent) : QWidget(parent), browser(b)
{
    setObjectName("presets");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Presets", this));
    list = new QListWidget(this);
    list->setObjectName("presetList");
    layout->addWidget(list);
    auto* row = new QHBoxLayout;
    resetButton = new QPushButton("Reset", this);
    saveButton = new QPushButton("Save...", this);
    loadButton = new QPushButton("Load...", this);
    row->addWidget(resetButton);
    row->addWidget(saveButton);
    row->addWidget(loadButton);
    row->addStretch(1);
    layout->addLayout(row);
    status = new QLabel(this);
    status->setWordWrap(true);
    // A refusal can be copied; Tab reaches it while there is one.
    status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must come after setTextInteractionFlags, which sets a focus policy of its own.
    status->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(status);

    // The name is passed as a copy of the item's text: pick() ends in a refresh that deletes the
    // clicked item.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(item->text()); });
    connect(resetButton, &QPushButton::clicked, this, [this]() { reset(); });
    connect(saveButton, &QPushButton::clicked, this, [this]() { askAndSave(); });
    connect(loadButton, &QPushButton::clicked, this, [this]() { askAndLoad(); });
    // Ctrl+O anywhere in the editor's window.
    auto* open = new QShortcut(QKeySequence::Open, this);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this]() { askAndLoad(); });
    // Asked once, here; refresh() updates only the Reset button.
    saveButton->setEnabled(browser->canCreate());
    loadButton->setEnabled(browser->canSelect());
    refresh();
}

void PresetBrowserWidget::refresh()
{
    QSignalBlocker block(list);
    list->clear();
    const std::string current = browser->currentName();
    for (const PresetBrowser::Entry& e : browser->list()) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.name), list);
        if (e.name == current) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            // With no entry of the current name, no row is bold or current.
            list->setCurrentItem(item);
        }
    }
    resetButton->setEnabled(browser->browsing());
}

bool PresetBrowserWidget::pick(const QString& name)
{
    std::string error;
    const bool ok = browser->pick(name.toStdString(), error);
    report(ok, error);
    return ok;
}

bool PresetBrowserWidget::reset()
{
    std::string error;
    const bool ok = browser->reset(error);
    report(ok, error);
    return ok;
}

// Asks nothing about an existing preset of that name; that question belongs to askAndSave().
bool PresetBrowserWidget::saveAs(const QString& name)
{
    std::string error;
    const bool ok = browser->save(name.toStdString(), error);
    report(ok, error);
    return ok;
}

bool PresetBrowserWidget::load(const QString& file)
{
    std::string error;
    const bool ok = browser->load(file.toStdString(), error);
    report(ok, error);
    return ok;
}

void PresetBrowserWidget::askAndLoad()
{
    // The shortcut stays active when the Load button is disabled, so the check is repeated here.
    if (!browser->canSelect())
        return;
    const QString file = QFileDialog::getOpenFileName(this, "Load Preset", QString::fromStdString(browser->loadFolder()),
                                                      "Preset File (*.qpxpreset)");
    if (!file.isEmpty())
        load(file);
}

void PresetBrowserWidget::askAndSave()
{
    bool given = false;
    const QString name = QInputDialog::getText(this, "Save Preset", "Name:", QLineEdit::Normal, QString(), &given);
    // Tells Cancel from OK with an empty field: an empty name still goes on to the browser.
    if (!given)
        return;
    // Looks only at the names listed since the last refresh; any answer but Yes, closing the
    // question included, saves nothing.
    if (!list->findItems(name, Qt::MatchExactly).isEmpty() &&
        QMessageBox::question(this, "Save Preset", "Replace the preset \"" + name + "\"?") != QMessageBox::Yes)
        return;
    saveAs(name);
}

void PresetBrowserWidget::report(bool ok, const std::string& error)
{
    status->setText(ok ? QString() : QString::fromStdString(error));
    // Once the refusal is gone, the empty label drops out of the Tab order again.
    status->setFocusPolicy(ok ? Qt::NoFocus : Qt::StrongFocus);
    refresh();
}

QString PresetBrowserWidget::statusText() const
{
    return status->text();
}

} // namespace stavio
