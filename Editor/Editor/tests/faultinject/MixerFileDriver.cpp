// A person at the mixer saving a file, for the fault-injection harness: the
// tool bar's save of a scene file, or the channel-strip window's save of a
// preset, each through the mixer's own code (its dialogs answered: the file
// dialog with PATH, the question before overwriting with Yes). The parameter
// memory is the tests' recording one; the preset comes from the channel-strip
// editor library of the application's fx folder (the program lies in an
// application folder whose contents/plugins/fx is the stage's).
//   mixer-file-driver scene-file PATH
//   mixer-file-driver preset PATH
// Or the mixer's main window on the device (the application folder's
// parameter-memory library), a scene stored as NAME into the first empty
// slot once the device is read, then the window closed as its close button does:
//   mixer-file-driver store-scene NAME
// Every message box is written to the error output as the person reads it
// ("mixDeck ZQ640 (warning): TEXT"); "shown as saved" goes to the output
// when the mixer showed the file saved ("stored" when the scene was).
// Status 0 then, 1 when it did not, 2 for a wrong command line.
#include "EffectFixture.h"
#include "EffectManager.h"
#include "EffectWindow.h"
#include "AreaManager.h"
#include "FileDialogAnswerer.h"
#include "MainWindow.h"
#include "Resources.h"
#include "SceneMemory.h"
#include "SetupData.h"
#include "TestApp.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The effect patches of the tests' memory, and a current-scene image.
class DriverMem : public zqtest::FxMem {
public:
    HRESULT GetSceneData(uint8_t** data, uint32_t* size, bool) override
    {
        if (!data || !size)
            return E_FAIL;
        *data = static_cast<uint8_t*>(std::malloc(sizeof image_));
        std::memcpy(*data, image_, sizeof image_);
        *size = sizeof image_;
        return S_OK;
    }
    HRESULT SetSceneData(const uint8_t*, uint32_t, SEND) override { return S_OK; }
    HRESULT IsDirty() override { return 1; }

    DriverMem()
    {
        for (size_t i = 0; i < sizeof image_; ++i)
            image_[i] = uint8_t(i * 7);
    }

private:
    uint8_t image_[3000];
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

const char* iconWord(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Warning: return "warning";
    case QMessageBox::Critical: return "critical";
    case QMessageBox::Question: return "question";
    default: return "information";
    }
}

// What the person saw in message boxes; whether one of them told of a
// failure.
bool tell(const zqtest::MessageBoxWatcher& boxes)
{
    bool failure = false;
    for (const auto& box : boxes.seen()) {
        std::fprintf(stderr, "%s (%s): %s\n", box.title.toLocal8Bit().constData(), iconWord(box.icon),
                     box.text.toLocal8Bit().constData());
        failure = failure || box.icon == QMessageBox::Warning || box.icon == QMessageBox::Critical;
    }
    return failure;
}

bool saveSceneFile(SetupData& doc, const QString& path)
{
    SceneMemory* scenes = doc.sceneMemory();
    if (!scenes || !scenes->store(1, "Keep") || !scenes->store(2, "Verse"))
        return std::fprintf(stderr, "mixer-file-driver: no scene to save\n"), false;
    zqtest::FileDialogAnswerer dialogs({path});
    zqtest::MessageBoxWatcher boxes(QMessageBox::Yes);
    // As the tool bar's save does it.
    const bool saved = scenes->save(nullptr, QString());
    return !tell(boxes) && saved;
}

bool savePreset(SetupData& doc, const QString& path)
{
    EffectManager* manager = doc.effectManager();
    // Strip 0's effect on, as its button does it, then its edit button.
    manager->assigneEffectOnOff(0, true);
    settle();
    manager->changeFxInsPatch(0);
    settle();
    manager->chEffectEditOnOff(0, 2, -1);
    settle();
    EffectWindow* window = manager->chEffectWindow(0);
    if (!window || !window->currentEditor())
        return std::fprintf(stderr, "mixer-file-driver: no channel-strip window with its editor\n"), false;
    zqtest::FileDialogAnswerer dialogs({path});
    zqtest::MessageBoxWatcher boxes(QMessageBox::Yes);
    window->fileSave();
    settle();
    // Saved, as the window shows it: its preset box on the file.
    const QString file = path.endsWith(".qpxpreset", Qt::CaseInsensitive) ? path : path + ".qpxpreset";
    const CustomComboBoxController* box = window->presetCombo();
    const bool shown = box && box->currentIndex() >= 0 &&
                       QFileInfo(box->itemVal(box->currentIndex()).toString()) == QFileInfo(file);
    return !tell(boxes) && shown;
}

// Stores the scene once the parameter memory gives an image (the device
// read), within a bound; then closes the window.
bool storeAndClose(const QString& name)
{
    // A box the window shows as it starts (a settings file it could not
    // read, a library missing) tells the person too.
    auto started = std::make_unique<zqtest::MessageBoxWatcher>(QMessageBox::Ok);
    MainWindow window;
    if (!window.init(QString()))
        return std::fprintf(stderr, "mixer-file-driver: the window did not start\n"), false;
    window.show();
    // None without the parameter-memory library (the window says so).
    SceneMemory* scenes = window.areaManager()->doc()->sceneMemory();
    // Tried once, as the person's one click: a store that failed is not
    // tried again (it would hide the failure and, on a fault that stays,
    // spin until the bound).
    bool stored = false, tried = false;
    QElapsedTimer bound;
    bound.start();
    // Wakes the wait for the device's read now and then (the bound alone).
    QTimer tick;
    tick.start(20);
    // A box before the device was read (the port refused, say) ends the
    // wait: the person was told, and no device is coming.
    while (scenes && !tried && started->seen().empty() && bound.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const int slot = scenes->getEmptySceneNumber();
        tried = window.areaManager()->isDevicePresent() && scenes->isDeviceReady() && slot > 0;
        stored = tried && scenes->store(slot, name);
    }
    if (stored)
        std::printf("stored: %s\n", name.toLocal8Bit().constData());
    else
        std::fprintf(stderr, "mixer-file-driver: no scene stored\n");
    std::fflush(stdout);
    settle();
    const bool startTold = tell(*started);
    started.reset();
    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
    window.close();
    settle();
    return !tell(boxes) && !startTold && stored;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "scene-file") != 0 && std::strcmp(argv[1], "preset") != 0 &&
                      std::strcmp(argv[1], "store-scene") != 0)) {
        std::fprintf(stderr, "usage: mixer-file-driver scene-file|preset PATH\n"
                             "       mixer-file-driver store-scene NAME\n");
        return 2;
    }
    int result = 1;
    {
        QApplication app(argc, argv);
        ZQInitResources();
        if (std::strcmp(argv[1], "store-scene") == 0) {
            result = storeAndClose(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
            settle();
            QThreadPool::globalInstance()->waitForDone(10000);
            return result;
        }
        // A main window near the screen's corner, as the mixer's.
        auto mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(10, 20, 700, 60);
        DriverMem mem;
        auto doc = std::make_unique<SetupData>(mainWindow.get(), static_cast<IZQMemAPI*>(&mem));
        if (!doc->isBound())
            return std::fprintf(stderr, "mixer-file-driver: the document is not bound\n"), 1;
        doc->setSamplingFrequency(0);
        doc->calcLayout();
        settle();
        const QString path = QString::fromLocal8Bit(argv[2]);
        const bool shown = std::strcmp(argv[1], "scene-file") == 0 ? saveSceneFile(*doc, path) : savePreset(*doc, path);
        if (shown)
            std::printf("shown as saved: %s\n", argv[2]);
        result = shown ? 0 : 1;
        doc.reset();
        mainWindow.reset();
        settle();
        QThreadPool::globalInstance()->waitForDone(10000);
    }
    return result;
}
