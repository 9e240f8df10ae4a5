/*
 * Keeps an ordered list of keyed values in which a key may occur more than once, and turns it to
 * and from lines of text. The entries hold the order, while byKey leads from a key to its first
 * entry; both must change together. Values come in through slot, which reuses that first entry, or
 * append, which always makes a new one, and assign or assignBytes then fills it. Queued values
 * stand apart from the entries and are neither written nor counted. Reading builds a separate list
 * and swaps it in only when its closing line is reached.
 */
#include "HostAttributes.h"

#include "FileUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace stavio {

HostAttributes::Entry* HostAttributes::find(const char* key)
{
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : &entries[it->second];
}

HostAttributes::Entry* HostAttributes::at(int32 index)
{
    return index >= 0 && index < int32(entries.size()) ? &entries[size_t(index)] : nullptr;
}

// An entry in use is emptied but keeps its place and key, so setting a value again does not change
// the order. Later entries of the same key are left as they are.
HostAttributes::Entry& HostAttributes::slot(const char* key)
{
    if (Entry* e = find(key)) {
        e->value.empty();
        e->binary = false;
        e->bytes.clear();
        // write prefers a spelling to the value: a number read as 0.1 and then set to 0.2 would
        // still be written as 0.1 if this stayed.
        e->spelling.clear();
        return *e;
    }
    return append(key);
}

// Adding "a" twice to an empty list gives entries 0 and 1 with byKey at 0: get answers the first,
// and the second is reached by index only.
HostAttributes::Entry& HostAttributes::append(const char* key)
{
    entries.emplace_back();
    entries.back().key = key;
    byKey.emplace(key, entries.size() - 1);  // a key held before stays on its first entry
    return entries.back();
}

void HostAttributes::assign(Entry& e, const FVariant& data)
{
    // Texts are copied: the caller's text need not outlive the call.
    if (data.getType() & FVariant::kString8) {
        // A null text is kept as an empty one, since a std::string cannot be made from null. The
        // variant then points at the entry's own copy, so that copy must not change without
        // setting the variant again.
        e.text8 = data.getString8() ? data.getString8() : "";
        e.value.setString8(e.text8.c_str());
    } else if (data.getType() & FVariant::kString16) {
        e.text16 = copy16(data.getString16());
        e.value.setString16(e.text16.c_str());
    } else if (data.getType() & FVariant::kObject) {
        FUnknown* obj = data.getObject();
        // The entry takes a reference of its own, and kOwner marks it as the variant's to give
        // back. The caller keeps the one it came with.
        if (obj)
            obj->addRef();
        e.value.setObject(obj);
        e.value.type |= FVariant::kOwner;
    } else {
        e.value = data;
    }
}

void HostAttributes::assignBytes(Entry& e, const void* data, uint32 bytes)
{
    // The flag decides which getters answer: get and getAt refuse a binary entry, the binary
    // getters refuse all others.
    e.binary = true;
    e.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
}

ResultCode HostAttributes::set(IAttrID id, const FVariant& data)
{
    // An empty key is refused here because read refuses a line without one, so such an entry could
    // be written but not read back.
    if (!id || !*id)
        return invalidArgument;
    if ((data.getType() & FVariant::kObject) && data.getObject() == this)
        return invalidArgument;  // a list cannot hold itself
    assign(slot(id), data);
    return resultOk;
}

ResultCode HostAttributes::add(IAttrID id, const FVariant& data)
{
    if (!id || !*id)
        return invalidArgument;
    if ((data.getType() & FVariant::kObject) && data.getObject() == this)
        return invalidArgument;
    assign(append(id), data);
    return resultOk;
}

// Each key has its own first-in, first-out queue. After queueing 1 and 2 under a key, unqueue
// gives 1, then 2, then resultFalse. An emptied queue stays in the list and is used again by the
// next value of its key.
ResultCode HostAttributes::queue(IAttrID id, const FVariant& data)
{
    if (!id || !*id)
        return invalidArgument;
    for (auto& q : queues) {
        if (q.first == id) {
            q.second.push_back(data);
            return resultOk;
        }
    }
    queues.emplace_back(id, std::deque<FVariant>{data});
    return resultOk;
}

ResultCode HostAttributes::unqueue(IAttrID id, FVariant& data)
{
    if (!id)
        return invalidArgument;
    for (auto& q : queues) {
        if (q.first == id && !q.second.empty()) {
            data = q.second.front();
            q.second.pop_front();
            return resultOk;
        }
    }
    return resultFalse;
}

ResultCode HostAttributes::setBinaryData(IAttrID id, void* data, uint32 bytes, bool)
{
    // Null data is accepted only with a size of 0, which stores an empty binary value.
    if (!id || !*id || (!data && bytes))
        return invalidArgument;
    assignBytes(slot(id), data, bytes);
    return resultOk;
}

ResultCode HostAttributes::addBinaryData(IAttrID id, void* data, uint32 bytes)
{
    if (!id || !*id || (!data && bytes))
        return invalidArgument;
    assignBytes(append(id), data, bytes);
    return resultOk;
}

ResultCode HostAttributes::get(IAttrID id, FVariant& data)
{
    Entry* e = id ? find(id) : nullptr;
    if (!e || e->binary)
        return resultFalse;
    data = e->value;  // an object comes with a reference the variant owns
    return resultOk;
}

// The size reported is the whole stored size, even when less is copied: with 10 bytes stored and
// room for 4, 4 are copied, 10 is reported and the result is still resultOk. Passing null data
// asks for the size alone.
static ResultCode copyBytes(const std::vector<uint8_t>& from, void* data, uint32 size, uint32* bytes)
{
    if (bytes)
        *bytes = uint32(from.size());
    if (data)
        std::memcpy(data, from.data(), std::min<size_t>(size, from.size()));
    return resultOk;
}

ResultCode HostAttributes::getBinaryData(IAttrID id, void* data, uint32 size, uint32* bytes)
{
    Entry* e = id ? find(id) : nullptr;
    if (!e || !e->binary)
        return resultFalse;
    return copyBytes(e->bytes, data, size, bytes);
}

ResultCode HostAttributes::getAt(int32 index, FVariant& data)
{
    Entry* e = at(index);
    if (!e || e->binary)
        return resultFalse;
    data = e->value;
    return resultOk;
}

ResultCode HostAttributes::getBinaryDataAt(int32 index, void* data, uint32 size, uint32* bytes)
{
    Entry* e = at(index);
    if (!e || !e->binary)
        return resultFalse;
    return copyBytes(e->bytes, data, size, bytes);
}

IAttrID HostAttributes::getAttributeKey(int32 index)
{
    // The pointer leads into the entry itself, so copy the key before changing the list.
    return index >= 0 && index < int32(entries.size()) ? entries[size_t(index)].key.c_str() : nullptr;
}

void HostAttributes::clear()
{
    entries.clear();
    // The positions in byKey mean nothing once the entries are gone; find would index past the
    // end.
    byKey.clear();
    queues.clear();
}

ResultCode HostAttributes::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IAttributes2>(_iid, obj, this) || queryInterfaceAs<IAttributes>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

static std::string toHex(const std::vector<uint8_t>& b)
{
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s.push_back(hex[c >> 4]);
        s.push_back(hex[c & 15]);
    }
    return s;
}

// Two digits make a byte: "a7" gives 10 * 16 + 7 = 167. On failure out may hold the bytes read so
// far, so callers must drop it.
static bool fromHex(const std::string& s, std::vector<uint8_t>& out)
{
    if (s.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

// Writes the entries but no "end" for the list itself; only nested lists get theirs here. As read
// needs that line, the caller has to add it for the outermost list. The indent is for people,
// since read skips leading spaces.
void HostAttributes::write(std::string& out, int depth) const
{
    std::string indent(size_t(depth) * 2, ' ');
    char buf[64];
    for (const Entry& e : entries) {
        std::string key = escapeField(validUtf8(e.key));
        uint16 t = e.value.getType();
        if (e.binary) {
            out += indent + "b\t" + key + "\t" + toHex(e.bytes) + "\n";
        } else if (t & FVariant::kInteger) {
            out += indent + "i\t" + key + "\t" +
                   (e.spelling.empty() ? std::to_string(e.value.getInt()) : e.spelling) + "\n";
        } else if (t & FVariant::kFloat) {
            // 17 significant digits are enough for any double to read back as the same value.
            std::snprintf(buf, sizeof buf, "%.17g", e.value.getFloat());
            out += indent + "f\t" + key + "\t" + (e.spelling.empty() ? std::string(buf) : e.spelling) + "\n";
        } else if (t & FVariant::kString8) {
            out += indent + "s\t" + key + "\t" + escapeField(validUtf8(e.text8)) + "\n";
        } else if (t & FVariant::kString16) {
            out += indent + "u\t" + key + "\t" + escapeField(toUtf8(e.text16)) + "\n";
        } else if (t & FVariant::kObject) {
            FUnknownPtr<IAttributes2> list(e.value.getObject());
            // Only our own lists can be kept; their identity is this class.
            auto* own = list ? dynamic_cast<HostAttributes*>(list.get()) : nullptr;
            // An object of another class is left out without an error.
            if (!own)
                continue;
            out += indent + "object\t" + key + "\n";
            own->write(out, depth + 1);
            out += indent + "end\n";
        }
    }
}

// Numbers that did not change keep the text they were read with. If before read 0.1 and the value
// is still 0.1, it is written as 0.1 and not as 0.10000000000000001; a changed value gets no
// spelling. Nested lists are not entered.
void HostAttributes::keepSpellings(const HostAttributes& before)
{
    // Where each key stands in before, occurrence by occurrence.
    std::unordered_map<std::string, std::vector<const Entry*>> places;
    for (const Entry& e : before.entries)
        places[e.key].push_back(&e);
    std::unordered_map<std::string, size_t> seen;
    for (Entry& e : entries) {
        // Counted before anything is skipped, so the third entry of a key is compared with the
        // third in before even if the second is binary.
        const size_t n = seen[e.key]++;
        auto it = places.find(e.key);
        if (e.binary || it == places.end() || n >= it->second.size())
            continue;
        const Entry& b = *it->second[n];
        const uint16 t = e.value.getType();
        if (b.spelling.empty() || b.binary || (t & (FVariant::kInteger | FVariant::kFloat)) == 0 ||
            b.value.getType() != t)
            continue;
        const bool same = (t & FVariant::kInteger) ? b.value.getInt() == e.value.getInt()
                                                   : b.value.getFloat() == e.value.getFloat();
        if (same)
            e.spelling = b.spelling;
    }
}

// An object counts as one entry plus those of its list: two numbers and a list of three make 3 + 3
// = 6. read charges its limit the same way.
size_t HostAttributes::countEntries() const
{
    size_t n = entries.size();
    for (const Entry& e : entries) {
        if (e.binary || !(e.value.getType() & FVariant::kObject))
            continue;
        FUnknownPtr<IAttributes2> list(e.value.getObject());
        if (auto* own = list ? dynamic_cast<HostAttributes*>(list.get()) : nullptr)
            n += own->countEntries();
    }
    return n;
}

// pos must stand on the first line of the list's content and ends just past its "end". On failure
// this list is unchanged; on success its former entries and its queues are gone.
bool HostAttributes::read(const std::vector<std::string>& lines, size_t& pos, std::string& error)
{
    size_t left = kMaxEntries;
    return read(lines, pos, error, 0, left);
}

bool HostAttributes::read(const std::vector<std::string>& lines, size_t& pos, std::string& error, int depth,
                          size_t& left)
{
    IPtr<HostAttributes> stagingList(new HostAttributes, false);
    HostAttributes& staging = *stagingList;
    while (pos < lines.size()) {
        // pos has already moved on, so in the messages below it is the line's number counted from
        // 1.
        std::string line = lines[pos++];
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        line = line.substr(start);
        // Tested before the limit, so a list of exactly kMaxEntries entries can still be closed.
        if (line == "end") {
            clear();
            entries.swap(staging.entries);
            byKey.swap(staging.byKey);
            return true;
        }
        if (left == 0) {
            error = "more than " + std::to_string(kMaxEntries) + " attributes at line " + std::to_string(pos);
            return false;
        }
        --left;
        // A value that does not read whole as its type refuses the file: a
        // part of it read as something else would be kept as if stored.
        const std::string where = "attribute line " + std::to_string(pos);
        std::vector<std::string> f;
        if (!splitFields(line, f)) {
            error = where + ": an escape no project file holds";
            return false;
        }
        if (f.size() < 2 || f[1].empty()) {
            error = "malformed " + where;
            return false;
        }
        const std::string& type = f[0];
        // Texts keep their characters, with U+FFFD for bytes that are no UTF-8.
        const std::string keyText = validUtf8(f[1]);
        const char* key = keyText.c_str();
        if (type == "object") {
            if (f.size() != 2) {
                error = "malformed " + where;
                return false;
            }
            // The outermost list has depth 0. The check comes before the recursion and so bounds
            // the stack a file can use.
            if (depth >= kMaxNesting) {
                error = "attribute lists nested deeper than " + std::to_string(kMaxNesting) + " at line " +
                        std::to_string(pos);
                return false;
            }
            auto* child = new HostAttributes;
            // The child takes the lines up to and including its own "end", and draws on the same
            // remaining count.
            if (!child->read(lines, pos, error, depth + 1, left)) {
                child->release();
                return false;
            }
            // Entries are added, not set, so repeated keys survive writing and reading. The list
            // takes its own reference to the child, and the first one is released after it.
            staging.add(key, FVariant(static_cast<FUnknown*>(static_cast<IAttributes2*>(child))));
            child->release();
            continue;
        }
        if (f.size() != 3) {
            error = "malformed " + where;
            return false;
        }
        const std::string& text = f[2];
        if (type == "i") {
            long long v = 0;
            if (!parseInteger(text, v)) {
                error = where + ": " + keyText + " is not a 64-bit integer";
                return false;
            }
            staging.add(key, FVariant(int64(v)));
            if (text != std::to_string(v))
                staging.entries.back().spelling = text;
        } else if (type == "f") {
            double v = 0;
            if (!parseReal(text, v)) {
                error = where + ": " + keyText + " is not a number";
                return false;
            }
            staging.add(key, FVariant(v));
            // The same format as in write, so a number that write would print identically needs no
            // spelling.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", v);
            if (text != buf)
                staging.entries.back().spelling = text;
        } else if (type == "s") {
            const std::string valid = validUtf8(text);
            staging.add(key, FVariant(valid.c_str()));
        } else if (type == "u") {
            Text16 t = toText16(text);
            staging.add(key, FVariant(t.c_str()));
        } else if (type == "b") {
            std::vector<uint8_t> b;
            if (!fromHex(text, b)) {
                error = where + ": " + keyText + " is not whole hex bytes";
                return false;
            }
            staging.addBinaryData(key, b.data(), uint32(b.size()));
        } else {
            error = where + ": unknown attribute type " + type;
            return false;
        }
    }
    // The lines ran out before "end": a cut-off list is refused whole, at whatever depth it
    // happens.
    error = "attribute list without end";
    return false;
}

} // namespace stavio
