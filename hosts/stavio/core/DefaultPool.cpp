#include "DefaultPool.h"

#include "FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <sys/stat.h>

namespace stavio {

std::string defaultPoolPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/Stavio/DefaultPool.txt";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/Stavio/DefaultPool.txt";
}

DefaultPool::DefaultPool(const std::string& p) : path(p)
{
    load();
}

DefaultPool::Entry* DefaultPool::find(const char8* group, const char8* key)
{
    if (!group || !key)
        return nullptr;
    auto g = groups.find(group);
    if (g == groups.end())
        return nullptr;
    auto e = g->second.find(key);
    return e == g->second.end() ? nullptr : &e->second;
}

ResultCode DefaultPool::put(const char8* group, const char8* key, const Entry& e)
{
    if (!group || !key)
        return invalidArgument;
    groups[group][key] = e;
    return save() ? resultOk : resultFalse;
}

ResultCode DefaultPool::setInt(const char8* group, const char8* key, int32 value)
{
    Entry e;
    e.type = 'i';
    e.i = value;
    return put(group, key, e);
}

bool DefaultPool::getInt(const char8* group, const char8* key, int32* value)
{
    Entry* e = find(group, key);
    if (!e || e->type != 'i' || !value)
        return false;
    *value = e->i;
    return true;
}

ResultCode DefaultPool::setFloat(const char8* group, const char8* key, double value)
{
    Entry e;
    e.type = 'f';
    e.f = value;
    return put(group, key, e);
}

bool DefaultPool::getFloat(const char8* group, const char8* key, double* value)
{
    Entry* e = find(group, key);
    if (!e || e->type != 'f' || !value)
        return false;
    *value = e->f;
    return true;
}

ResultCode DefaultPool::setString(const char8* group, const char8* key, const char8* text)
{
    Entry e;
    e.type = 's';
    e.s = text ? text : "";
    return put(group, key, e);
}

const char8* DefaultPool::getString(const char8* group, const char8* key)
{
    Entry* e = find(group, key);
    return e && e->type == 's' ? e->s.c_str() : nullptr;
}

ResultCode DefaultPool::setString16(const char8* group, const char8* key, const char16* text)
{
    Entry e;
    e.type = 'u';
    e.u = copy16(text);
    return put(group, key, e);
}

const char16* DefaultPool::getString16(const char8* group, const char8* key)
{
    Entry* e = find(group, key);
    return e && e->type == 'u' ? e->u.c_str() : nullptr;
}

ResultCode DefaultPool::removeEntry(const char8* group, const char8* key)
{
    if (!find(group, key))
        return resultFalse;
    groups[group].erase(key);
    return save() ? resultOk : resultFalse;
}

ResultCode DefaultPool::removeGroup(const char8* group)
{
    if (!group || !groups.erase(group))
        return resultFalse;
    return save() ? resultOk : resultFalse;
}

bool DefaultPool::hasEntry(const char8* group, const char8* key)
{
    return find(group, key) != nullptr;
}

ResultCode DefaultPool::flush()
{
    return save() ? resultOk : resultFalse;
}

void DefaultPool::load()
{
    if (path.empty())
        return;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return;  // made at the first write (which says why it cannot be)
    std::string data;
    if (!readRegularFile(path, kMaxFileBytes, data, error)) {
        // Never written over: what is there is not ours to replace.
        std::fprintf(stderr, "stavio-host: default pool: %s; settings are kept for this run only\n", error.c_str());
        path.clear();
        return;
    }
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        if (!splitFields(line, f) || f.size() != 4 || f[2].size() != 1)
            continue;  // a damaged line costs that entry only
        Entry e;
        e.type = f[2][0];
        long long i = 0;
        switch (e.type) {
        case 'i':
            if (!parseInteger(f[3], i) || i < std::numeric_limits<int32>::min() || i > std::numeric_limits<int32>::max())
                continue;
            e.i = int32(i);
            break;
        case 'f':
            if (!parseReal(f[3], e.f))
                continue;
            break;
        case 's': e.s = f[3]; break;
        case 'u': e.u = toText16(f[3]); break;
        default: continue;
        }
        groups[f[0]][f[1]] = e;
    }
}

bool DefaultPool::save()
{
    if (path.empty())
        return true;
    std::ostringstream out;
    out << "# Stavio default pool\n";
    for (auto& g : groups) {
        for (auto& e : g.second) {
            out << escapeField(g.first) << '\t' << escapeField(e.first) << '\t' << e.second.type << '\t';
            switch (e.second.type) {
            case 'i': out << e.second.i; break;
            case 'f': {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.17g", e.second.f);
                out << buf;
                break;
            }
            case 's': out << escapeField(e.second.s); break;
            case 'u': out << escapeField(toUtf8(e.second.u)); break;
            }
            out << '\n';
        }
    }
    // A fresh home has no folder for the pool yet.
    if (!makeParentFolders(path, error) || !writeFileAtomically(path, out.str(), error)) {
        std::fprintf(stderr, "stavio-host: default pool: %s\n", error.c_str());
        return false;
    }
    return true;
}

ResultCode DefaultPool::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IDefaultPool3>(_iid, obj, this) || queryInterfaceAs<IDefaultPool>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace stavio
