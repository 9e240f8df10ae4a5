#include "MainWindow.h"

#include "AppConstants.h"
#include "AppFonts.h"
#include "AreaManager.h"
#include "MySettings.h"
#include "MyMessageBox.h"
#include "MySwitchHandler.h"
#include "PluginManager.h"
#include "QuitRequest.h"
#include "SetupData.h"
#include "SettingFile.h"
#include "XJSwitcherLow.h"
#include "ZQUtilities.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

QFont& MainWindow::FONT_KORVANE_EBM7_BOLD = NS_AppFonts::fontEbm7Bold;
QFont& MainWindow::FONT_KORVANE_EBM7_REG = NS_AppFonts::fontEbm7Reg;
QFont& MainWindow::FONT_KORVANE_EBM8_EXP = NS_AppFonts::fontEbm8Exp;
QFont& MainWindow::FONT_KORVANE_EBM8_REG = NS_AppFonts::fontEbm8Reg;
QFont& MainWindow::FONT_KORVANE_EBM10_BOLD = NS_AppFonts::fontEbm10Bold;

MainWindow::MainWindow()
    : QFrame(nullptr, Qt::FramelessWindowHint),
      pluginManager_(new PluginManager),
      cannotUseTimer_(new QTimer(this)),
      switcher_(new CXJSwitcherLow)
{
    createFont(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(STR_APP_TITLE);
    setWindowIcon(QIcon(NS_MainWindow::EDITOR_ICON));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(BACK_COLOR));
    setPalette(pal);
    setAutoFillBackground(true);

    areaManager_ = new AreaManager(this);

    cannotUseTimer_->setSingleShot(true);
    connect(cannotUseTimer_, &QTimer::timeout, this, &MainWindow::showCannotUseMsg);

    restorePosition();

    setCursor(QCursor(QPixmap(NS_MainWindow::CURSOR_IMAGE), 0, 0));
    setMouseTracking(true);
    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    if (startProblem_.isEmpty()) {
        MySettings settings;
        settings.setValue(NS_MySettings::KEY_X, x());
        settings.setValue(NS_MySettings::KEY_Y, y());
    }
    // No hand-over wait may stay blocked on a window that is gone.
    if (switchHandler_)
        switchHandler_->acknowledge();
    // Stops the hand-over thread, giving the device back when it holds it.
    delete switcher_;
    switcher_ = nullptr;
    switchHandler_ = nullptr;
    delete pluginManager_;
    pluginManager_ = nullptr;
}

void MainWindow::createFont(QWidget* widget)
{
    using NS_ZQUtilities::createXjFont;
    FONT_KORVANE_EBM7_BOLD = createXjFont(widget, NS_AppFonts::KORVANE_EBM7_BOLD, 7);
    FONT_KORVANE_EBM7_REG = createXjFont(widget, NS_AppFonts::KORVANE_EBM7_REG, 7);
    FONT_KORVANE_EBM8_EXP = createXjFont(widget, NS_AppFonts::KORVANE_EBM8_EXP, 8);
    FONT_KORVANE_EBM8_REG = createXjFont(widget, NS_AppFonts::KORVANE_EBM8_REG, 8);
    FONT_KORVANE_EBM10_BOLD = createXjFont(widget, NS_AppFonts::KORVANE_EBM10_BOLD, 10);
}

void MainWindow::restorePosition()
{
    MySettings settings;
    const int x = settings.value(NS_MySettings::KEY_X, NS_MySettings::NO_POSITION).toInt();
    if (x == NS_MySettings::NO_POSITION)
        return;
    const int y = settings.value(NS_MySettings::KEY_Y).toInt();
    const QPoint pos(x, y);
    for (QScreen* screen : QGuiApplication::screens()) {
        // Both edges count as inside.
        if (screen->availableGeometry().contains(pos, false)) {
            move(pos);
            return;
        }
    }
}

bool MainWindow::init(const QString& startFile)
{
    startFile_ = startFile;
    // Without the library nothing of the settings was taken in: writing
    // them back would store an empty state over the user's scenes.
    if (areaManager_ && !areaManager_->doc()->isBound())
        startProblem_ = areaManager_->doc()->bindErrorText();
    loadSetting();
    if (!startProblem_.isEmpty()) {
        // Said once the window is up; the box does not hold the event loop.
        QTimer::singleShot(0, this, &MainWindow::showStartProblem);
    }
    QCoreApplication::postEvent(this, new QEvent(kDeviceNotGranted));
    switchHandler_ = new CMySwitchHandler(switcherCallback, this);
    switcher_->Start(switchHandler_);
    return true;
}

void MainWindow::switcherCallback(long phase, void* window)
{
    auto* w = static_cast<MainWindow*>(window);
    if (!w)
        return;
    if (phase == CMySwitchHandler::kDidGetMutex)
        QCoreApplication::postEvent(w, new QEvent(kDeviceGranted));
    else if (phase == CMySwitchHandler::kWillReleaseMutex)
        QCoreApplication::postEvent(w, new QEvent(kDeviceTaken));
}

void MainWindow::loadSetting()
{
    const QString path = NS_MainWindow::settingFilePath();
    QString leftAlone;
    NS_MainWindow::readSettingFile(
        path,
        [this](QXmlStreamReader& reader) {
            if (areaManager_)
                areaManager_->loadSettingData(reader);
        },
        &leftAlone);
    if (!leftAlone.isEmpty()) {
        qWarning().noquote() << QString("%1: %2; the settings' defaults are used for this run and the file is left as "
                                        "it is")
                                    .arg(path, leftAlone);
        const QString said = tr("The settings file could not be read: %1\n%2.\n"
                                "The settings' defaults are used for this run, and the file is left as it is.")
                                 .arg(path, leftAlone);
        startProblem_ = startProblem_.isEmpty() ? said : startProblem_ + "\n\n" + said;
    }
}

void MainWindow::showStartProblem()
{
    if (startProblem_.isEmpty() || startProblemBox_)
        return;
    // Whatever the problem, saveSetting() writes nothing in this run: a scene
    // stored now would be gone at the close.
    const QString text =
        startProblem_ + "\n\n" + tr("Nothing is saved in this run: your settings and scenes are left as they are.");
    startProblemBox_ = new MyMessageBox(this, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::NoButton);
    startProblemBox_->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: the person may quit at once (a modal box would keep the
    // window's close from being taken).
    startProblemBox_->setWindowModality(Qt::NonModal);
    startProblemBox_->show();
}

bool MainWindow::saveSetting(QString* reason)
{
    QString error;
    if (reason)
        reason->clear();
    const QString path = NS_MainWindow::settingFilePath();
    // What was not read is not written over; nor is anything after a start
    // without the library.
    if (!startProblem_.isEmpty())
        return false;
    const bool written = NS_MainWindow::writeSettingFile(
        path,
        [this](QXmlStreamWriter& writer) {
            if (areaManager_)
                areaManager_->saveSettingData(writer);
        },
        &error);
    if (!written) {
        qWarning().noquote() << "mixDeck ZQ640: the settings were not saved to" << path << ":" << error;
        if (reason)
            *reason = error.isEmpty() ? QStringLiteral("it could not be written") : error;
    }
    return written;
}

void MainWindow::saveAtClose()
{
    QString error;
    while (!saveSetting(&error) && !error.isEmpty() && !QuitRequest::isUnderWay()) {
        const QString text =
            tr("The settings could not be saved to %1:\n%2.\n"
               "The scenes stored in this run and the current mix are lost if mixDeck ZQ640 closes now. "
               "Make room on the disk (or make the folder writable) and choose Retry, or Close to quit without "
               "them.")
                .arg(NS_MainWindow::settingFilePath(), error);
        MyMessageBox box(this, QMessageBox::Warning, text, QMessageBox::Retry | QMessageBox::Close,
                         QMessageBox::Retry);
        saveFailedBox_ = &box;
        const int answer = box.exec();
        saveFailedBox_ = nullptr;
        if (answer != QMessageBox::Retry)
            return;
    }
}

void MainWindow::slotLoadScene(const QString& path)
{
    if (areaManager_)
        areaManager_->loadSceneFileWhenAnswered(path);
}

void MainWindow::closeMain()
{
    saveOnClose_ = false;
    close();
    saveOnClose_ = true;
}

void MainWindow::resizeFrame(const QSize& size)
{
    const QPoint position = pos();
    const QSize extent = this->size() - contentsRect().size();
    const QSize outer = size + extent;
    setMinimumWidth(outer.width());
    resize(outer);
    move(position);
}

void MainWindow::moveFrame(const QPoint& offset) { move(pos() + offset); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close asked for while the failed save is being asked about: the
    // question stands, unless a signal wants the quit (then the box goes and
    // the close under way ends).
    if (saveFailedBox_) {
        if (QuitRequest::isUnderWay())
            saveFailedBox_->done(QMessageBox::Close);
        event->ignore();
        return;
    }
    if (saveOnClose_)
        saveAtClose();
    if (isMinimized())
        showNormal();
    // The page manager's close ends in closeMain(), which writes nothing.
    if (areaManager_)
        areaManager_->close();
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    repaint();
}
