/*
 * Keeps typed settings in memory by group and key, and mirrors them to a text file with one
 * tab-separated entry a line. load() runs once, from the constructor, and fills two views: groups
 * holds the values, lines the file's layout. Reads look only at groups; a change alters groups and
 * then has save() rebuild the whole file from both. An empty path turns the writing off while the
 * rest works the same.
 */
#include "DefaultPool.h"

#include "FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace stavio {

std::string defaultPoolPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts, as the XDG base directory rules ask: XDG_DATA_HOME=data is
    // passed over and HOME is used.
    if (data && *data == '/')
        return std::string(data) + "/Stavio/DefaultPool.txt";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/Stavio/DefaultPool.txt";
}

DefaultPool::DefaultPool(const std::string& p) : path(p)
{
    load();
}

// The pointer leads into the map itself, which does not move its entries when others are added.
// It, and the text getString() and getString16() return from it, lasts until that entry is set
// again or removed.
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

// Replaces the whole entry, its type included; e.line is empty here, so save() formats the value
// anew. resultFalse means the value is held in memory but did not reach the file.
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
    // The type must match, as nothing is converted: a key set with setFloat() gives false here and
    // leaves *value untouched.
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
    // A null text is stored as an empty one, so getString() then returns "" and not the null that
    // stands for a missing entry.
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
    // Looking first also keeps groups[group] below from making a group that was not there. A group
    // left empty stays in the map but writes no line.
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
    // Each change has already been written by its setter, so this mainly gives a failed write
    // another try.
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
        // With the path empty save() reports success without writing, so changes still return
        // resultOk.
        path.clear();
        return;
    }
    std::istringstream in(data);
    std::string line;
    std::map<std::pair<std::string, std::string>, size_t> taken;
    size_t unread = 0, firstUnread = 0;
    while (std::getline(in, line)) {
        // Stored before it is parsed, CR included and not marked as an entry, so each early
        // continue below leaves a line that save() writes back unchanged.
        lines.push_back(Line{line, {}, {}, false});
        // A line ended by CR LF (written on another system) reads as
        // without its CR, and is written back with it.
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr)
            line.pop_back();
        lines.back().cr = cr;
        if (line.empty() || line[0] == '#')
            continue;
        // A line not taken (a later version's, a damaged one) is kept as it stands.
        const auto notTaken = [&] {
            // The line is already in lines, so the size is its number counted from 1.
            if (++unread == 1)
                firstUnread = lines.size();
        };
        std::vector<std::string> f;
        if (!splitFields(line, f) || f.size() != 4 || f[2].size() != 1) {
            notTaken();
            continue;
        }
        Entry e;
        e.type = f[2][0];
        long long i = 0;
        bool read = true;
        switch (e.type) {
        case 'i':
            // The range is checked before the value is narrowed: 2147483648 is not taken, where a
            // cast would make another number of it.
            read = parseInteger(f[3], i) && i >= std::numeric_limits<int32>::min() &&
                   i <= std::numeric_limits<int32>::max();
            e.i = int32(i);
            break;
        case 'f': read = parseReal(f[3], e.f); break;
        case 's': e.s = f[3]; break;
        case 'u': e.u = toText16(f[3]); break;
        default: read = false; break;
        }
        if (!read) {
            notTaken();
            continue;
        }
        // The raw text goes along with the value, so an entry not set in this run is written back
        // exactly: a float read as 1.50 does not turn into 1.5.
        e.line = lines.back().text;
        // The last line of a key holds its value; an earlier one stays as it stood.
        auto known = taken.find({f[0], f[1]});
        if (known != taken.end())
            lines[known->second].entry = false;
        taken[{f[0], f[1]}] = lines.size() - 1;
        lines.back() = Line{e.line, f[0], f[1], true, cr};
        groups[f[0]][f[1]] = e;
    }
    if (unread)
        std::fprintf(stderr,
                     "stavio-host: default pool: %s holds entries this version does not read (%zu, the first on line "
                     "%zu); they are kept as they stand\n",
                     path.c_str(), unread, firstUnread);
}

// lines is not changed here, it stays as load() left it. So an entry removed and set again in the
// same run returns to its old place, and one new in this run is appended after the file's lines at
// each write.
bool DefaultPool::save()
{
    if (path.empty())
        return true;
    // A line of this run ends as the line it replaces, a new one as the
    // file's last line.
    const auto entryLine = [](const std::string& group, const std::string& key, const Entry& e, bool cr) {
        if (!e.line.empty())
            return e.line;
        std::ostringstream out;
        out << escapeField(group) << '\t' << escapeField(key) << '\t' << e.type << '\t';
        switch (e.type) {
        case 'i': out << e.i; break;
        case 'f': {
            char buf[40];
            // 17 significant digits bring any double back exactly; 0.1 is written as
            // 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", e.f);
            out << buf;
            break;
        }
        case 's': out << escapeField(e.s); break;
        case 'u': out << escapeField(toUtf8(e.u)); break;
        }
        if (cr)
            out << '\r';
        return out.str();
    };
    // The file's lines in their place (an entry removed leaves its line out),
    // then the entries it did not have.
    std::ostringstream out;
    // Only a file that had no lines gets the heading; at the next start it is read back as a
    // comment and kept like any other.
    if (lines.empty())
        out << "# Stavio default pool\n";
    std::set<std::pair<std::string, std::string>> written;
    for (const Line& l : lines) {
        if (!l.entry) {
            out << l.text << '\n';
            continue;
        }
        if (Entry* e = find(l.group.c_str(), l.key.c_str())) {
            out << entryLine(l.group, l.key, *e, l.cr) << '\n';
            // Marks what already stands in its place, so the pass over groups below adds only the
            // rest.
            written.insert({l.group, l.key});
        }
    }
    const bool crLast = !lines.empty() && lines.back().cr;
    for (auto& g : groups)
        for (auto& e : g.second)
            if (!written.count({g.first, e.first}))
                out << entryLine(g.first, e.first, e.second, crLast) << '\n';
    // A fresh home has no folder for the pool yet.
    if (!makeParentFolders(path, error) || !writeFileAtomically(path, out.str(), error)) {
        // Every change writes the pool: the same failure is said once, not
        // at each of them.
        if (error != saidError)
            std::fprintf(stderr, "stavio-host: default pool: %s\n", error.c_str());
        saidError = error;
        return false;
    }
    // After a write that worked, the same failure counts as new and is said again.
    saidError.clear();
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
