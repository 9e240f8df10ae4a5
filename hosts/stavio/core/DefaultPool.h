// The host's default pool: groups of named integer, float and text entries,
// kept in a file that every change is written to, so it survives a restart
// (and a crash). Only a regular file of at most kMaxFileBytes is read, and
// its open never waits (a FIFO, a device are refused): a pool file that is
// there but cannot be read is told on stderr and left as it is, the pool
// then lives in memory for this run. A failed write keeps the old file and
// is logged. Lines of the file this version does not take (a later
// version's entries, damaged ones, comments) are written back as they stood,
// in their place, and said once at the start; so is every entry not changed.
// Lines ended by CR LF read as the same lines ended by LF, and keep their CR.
// A write that fails is said on stderr, the same failure once.
#pragma once

#include "Text.h"
#include "stavio/ihostbase.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// The user's pool file: $XDG_DATA_HOME/Stavio/DefaultPool.txt, else
// ~/.local/share/Stavio/DefaultPool.txt. Its folders are made at the first write.
// [any thread]
std::string defaultPoolPath();

// [main thread] all methods.
class DefaultPool final : public IDefaultPool3 {
public:
    // path empty: the pool lives in memory only.
    explicit DefaultPool(const std::string& path);
    static constexpr size_t kMaxFileBytes = size_t(8) << 20;

    ResultCode setInt(const char8* group, const char8* key, int32 value) override;
    bool getInt(const char8* group, const char8* key, int32* value) override;
    ResultCode setFloat(const char8* group, const char8* key, double value) override;
    bool getFloat(const char8* group, const char8* key, double* value) override;
    ResultCode setString(const char8* group, const char8* key, const char8* text) override;
    const char8* getString(const char8* group, const char8* key) override;
    ResultCode removeEntry(const char8* group, const char8* key) override;
    ResultCode removeGroup(const char8* group) override;
    bool hasEntry(const char8* group, const char8* key) override;
    ResultCode flush() override;
    ResultCode setString16(const char8* group, const char8* key, const char16* text) override;
    const char16* getString16(const char8* group, const char8* key) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // The file the pool is kept in; empty while it lives in memory.
    const std::string& getPath() const { return path; }
    const std::string& lastError() const { return error; }

private:
    ~DefaultPool() = default;
    struct Entry {
        char type = 'i';  // i, f, s (8-bit), u (16-bit)
        int32 i = 0;
        double f = 0;
        std::string s;
        Text16 u;
        std::string line;  // as read from the file; empty once set in this run
    };
    // The file as read, a line each: an entry taken (group and key), or a
    // line kept as it stood.
    struct Line {
        std::string text;
        std::string group, key;
        bool entry = false;
        bool cr = false;  // it ended in CR LF (text holds the CR)
    };
    Entry* find(const char8* group, const char8* key);
    ResultCode put(const char8* group, const char8* key, const Entry& e);
    void load();
    bool save();

    int32 refCount = 1;
    std::string path;
    std::string error;
    std::string saidError;  // the last write's failure, said once
    std::map<std::string, std::map<std::string, Entry>> groups;
    std::vector<Line> lines;
};

} // namespace stavio
