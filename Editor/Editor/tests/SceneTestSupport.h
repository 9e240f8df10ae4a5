// What the scene tests share: the recording parameter memory with a scene
// image of its own (taken, recalled, refused on demand), a document over
// it, the file dialogs answered from a queue, and a disk that fills up.
#pragma once

#include "DocumentFixture.h"
#include "FakeMemAPI.h"
#include "MuteSolo.h"
#include "SceneMemory.h"
#include "SetupData.h"
#include "TestApp.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace zqtest {

// FakeMemAPI with a current-scene image: GetSceneData hands out `image`,
// SetSceneData takes a new one (or refuses) and records what came.
class SceneMem : public FakeMemAPI {
public:
    struct Recall {
        QByteArray image;
        SEND mode;
    };

    HRESULT GetSceneData(uint8_t** data, uint32_t* size, bool reduced) override
    {
        FakeMemAPI::GetSceneData(data, size, reduced);
        ++takes;
        if (failTake || !data || !size)
            return E_FAIL;
        *data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(image.size())));
        std::memcpy(*data, image.constData(), static_cast<size_t>(image.size()));
        *size = static_cast<uint32_t>(image.size());
        return S_OK;
    }
    HRESULT SetSceneData(const uint8_t* data, uint32_t size, SEND mode) override
    {
        FakeMemAPI::SetSceneData(data, size, mode);
        const QByteArray block(reinterpret_cast<const char*>(data), static_cast<int>(size));
        recalls.push_back({block, mode});
        if (refuseRecall)
            return static_cast<HRESULT>(0x80000008);
        image = block;
        changed = false;
        return S_OK;
    }
    HRESULT IsDirty() override { return changed ? 0 : 1; }
    HRESULT ClearDirty() override
    {
        ++clearDirtyCalls;
        changed = false;
        return FakeMemAPI::ClearDirty();
    }
    // The store commands sent so far.
    int storeCommands() const
    {
        int n = 0;
        for (const auto& c : commands())
            n += c.first == IModelService::XJ_STORE ? 1 : 0;
        return n;
    }

    // Every byte value, so encoding faults show.
    QByteArray image = makeImage(0, 300);
    bool failTake = false;
    bool refuseRecall = false;
    bool changed = false;  // "parameters changed since the last recall"
    int takes = 0;
    int clearDirtyCalls = 0;
    std::vector<Recall> recalls;

    static QByteArray makeImage(int seed, int size)
    {
        QByteArray out(size, 0);
        for (int i = 0; i < size; ++i)
            out[i] = static_cast<char>((i * 7 + seed * 31) & 0xFF);
        return out;
    }
};

// A document over SceneMem; `scenes` is its scene memory.
class SceneTest : public DocumentTest<SceneMem> {
protected:
    void SetUp() override
    {
        DocumentTest<SceneMem>::SetUp();
        ASSERT_TRUE(doc->isBound());
        scenes = doc->sceneMemory();
        ASSERT_NE(scenes, nullptr);
    }

    // Sets every strip's effect status and the first mixes' saved mutes to
    // values derived from `seed`.
    void setStatus(int seed)
    {
        for (int strip = 0; strip < SetupData::fxInsPosStatusChSize(); ++strip) {
            doc->setFxInsPosStatus(strip, (strip + seed) & 1);
            doc->setChFxTypeStatus(strip, (strip + seed) % 2);
        }
        std::vector<unsigned char> mutes(static_cast<size_t>(MuteSolo::muteStatusBuffSize()), 255);
        for (size_t i = 0; i < mutes.size(); i += 7)
            mutes[i] = static_cast<unsigned char>(seed & 1);
        doc->muteSolo()->replaceMuteStatus(mutes.data());
    }
    QByteArray insPos() const
    {
        QByteArray b;
        doc->getFxInsPosStatus(b);
        return b;
    }
    QByteArray fxTypes() const
    {
        QByteArray b;
        doc->getChFxTypeStatus(b);
        return b;
    }
    QByteArray mutes() const
    {
        QByteArray b;
        doc->muteSolo()->getMuteStatus(b);
        return b;
    }

    SceneMemory* scenes = nullptr;
};

// Answers the file dialogs that open while it lives, in order: a path
// accepts with that file, an empty string cancels. Records what each asked.
class FileDialogWatcher {
public:
    struct Seen {
        QString title;
        QString directory;
        QStringList filters;
        QFileDialog::AcceptMode mode;
        bool confirmsOverwrite;
        QString proposed;  // the file name the dialog offered
    };

    explicit FileDialogWatcher(std::vector<QString> answers) : answers_(answers.begin(), answers.end())
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    const std::vector<Seen>& seen() const { return seen_; }

private:
    void poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible() || dialog->property("zqtestSeen").toBool())
                continue;
            dialog->setProperty("zqtestSeen", true);
            const QStringList selected = dialog->selectedFiles();
            seen_.push_back({dialog->windowTitle(), dialog->directory().absolutePath(), dialog->nameFilters(),
                             dialog->acceptMode(), !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                             selected.isEmpty() ? QString() : selected.first()});
            const QString answer = answers_.empty() ? QString() : answers_.front();
            if (!answers_.empty())
                answers_.pop_front();
            if (answer.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(answer);
                static_cast<QDialog*>(dialog)->accept();
            }
        }
    }

    std::deque<QString> answers_;
    std::vector<Seen> seen_;
    QTimer timer_;
};

// Runs `fn` with files limited to `bytes`: longer writes fail as on a full
// disk.
inline void withFileSizeLimit(rlim_t bytes, const std::function<void()>& fn)
{
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    fn();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

// Delivers the posted events and the deletions they asked for (closed
// dialogs that delete themselves).
inline void settle()
{
    processPosted();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

}  // namespace zqtest
