// The four editor libraries as the application meets them: copied from the
// stage into a temporary "fx" folder, loaded with QPluginLoader, and given
// a window and a recording parameter memory.
#pragma once

#include "IZQEffect.h"
#include "PaneClassIds.h"
#include "QtTestApp.h"

#include "FakeMemAPI.h"
#include "sdk/base/streams/ibstream.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hmxtest {

// A stream over bytes in memory, as a preset file's state is.
class MemStream : public Ostrel::IBStream {
public:
    Ostrel::ResultCode queryInterface(const Ostrel::TUID, void** obj) override
    {
        if (obj)
            *obj = nullptr;
        return Ostrel::resultFalse;
    }
    Ostrel::uint32 addRef() override { return 1; }
    Ostrel::uint32 release() override { return 1; }
    Ostrel::ResultCode read(void* buffer, Ostrel::int32 n, Ostrel::int32* done) override
    {
        const size_t count = std::min(size_t(std::max(n, 0)), data.size() - position);
        std::copy(data.begin() + long(position), data.begin() + long(position + count),
                  static_cast<uint8_t*>(buffer));
        position += count;
        if (done)
            *done = Ostrel::int32(count);
        return Ostrel::resultOk;
    }
    Ostrel::ResultCode write(void* buffer, Ostrel::int32 n, Ostrel::int32* done) override
    {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        if (position + size_t(n) > data.size())
            data.resize(position + size_t(n));
        std::copy(bytes, bytes + n, data.begin() + long(position));
        position += size_t(n);
        if (done)
            *done = n;
        return Ostrel::resultOk;
    }
    Ostrel::ResultCode seek(Ostrel::int64 pos, Ostrel::int32 mode, Ostrel::int64* result) override
    {
        const Ostrel::int64 base = mode == kIBSeekCur ? Ostrel::int64(position)
                                   : mode == kIBSeekEnd ? Ostrel::int64(data.size()) : 0;
        const Ostrel::int64 to = base + pos;
        if (to < 0 || to > Ostrel::int64(data.size()))
            return Ostrel::resultFalse;
        position = size_t(to);
        if (result)
            *result = to;
        return Ostrel::resultOk;
    }
    Ostrel::ResultCode tell(Ostrel::int64* pos) override
    {
        if (pos)
            *pos = Ostrel::int64(position);
        return Ostrel::resultOk;
    }

    std::vector<uint8_t> data;
    size_t position = 0;
};

struct Build {
    const char* name;         // "ChannelStrip", "RevHall", ...
    bool channelStrip;
    int revType;              // -1 for the channel strip
    std::vector<Ostrel::FUID> uids;  // what loadUids answers
    std::vector<int> bound;   // addresses the editor binds, in order
};

inline void PrintTo(const Build& build, std::ostream* os) { *os << build.name; }

const std::vector<Build>& builds();
// The library's file in the temporary fx folder.
QString libraryPath(const Build& build);
// Delivers posted events until cond holds (false when it never did).
bool settle(const std::function<bool()>& cond, int timeoutMs = 3000);
// Delivers posted events and timer ticks for a while.
void spin(int ms);

class LibraryTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new editor in the window, bound to mem on channel ch.
    QWidget* open(int ch);
    QImage shot();

    QObject* root = nullptr;
    IZQEffect* effect = nullptr;
    zqtest::FakeMemAPI mem;
    std::unique_ptr<QWidget> window;
    QWidget* editor = nullptr;
};

std::string buildName(const ::testing::TestParamInfo<Build>& info);

}  // namespace hmxtest
