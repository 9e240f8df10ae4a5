// The host's attribute list: typed entries (integers, floats, 8- and 16-bit
// texts, objects, binary blocks) and queues, under 8-bit keys, in the order
// they were first set. Lists of this class, nested as objects, are what a
// project file keeps.
#pragma once

#include "Text.h"
#include "stavio/iproject.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class HostAttributes final : public IAttributes2 {
public:
    HostAttributes() = default;

    ResultCode set(IAttrID attrID, const FVariant& data) override;
    ResultCode queue(IAttrID listID, const FVariant& data) override;
    ResultCode setBinaryData(IAttrID attrID, void* data, uint32 bytes, bool copyBytes) override;
    ResultCode get(IAttrID attrID, FVariant& data) override;
    ResultCode unqueue(IAttrID listID, FVariant& data) override;
    ResultCode getBinaryData(IAttrID attrID, void* data, uint32 size, uint32* bytes) override;
    int32 countAttributes() override { return int32(entries.size()); }
    IAttrID getAttributeKey(int32 index) override;
    ResultCode getAt(int32 index, FVariant& data) override;
    ResultCode getBinaryDataAt(int32 index, void* data, uint32 size, uint32* bytes) override;
    ResultCode add(IAttrID attrID, const FVariant& data) override;
    ResultCode addBinaryData(IAttrID attrID, void* data, uint32 bytes) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // Line form of the entries (see ProjectFile); nested lists of this class
    // are written inside; other objects and queues are not kept. Reading
    // refuses a malformed text without changing the list, and so lists
    // nested deeper than kMaxNesting (the recursion would end the host on
    // its stack). A key the text holds more than once keeps every entry in
    // its place, written back as read.
    static constexpr int kMaxNesting = 32;
    // Entries in a list and the lists nested in it, together: more are
    // refused on reading (memory), and a list holding more is not written.
    static constexpr size_t kMaxEntries = 100000;
    size_t countEntries() const;
    void write(std::string& out, int depth) const;
    // A number of this list that is what the entry of before under the same
    // key (its same occurrence) holds is written as before spelled it in
    // the file it was read from ("007", "-0", "0.1").
    void keepSpellings(const HostAttributes& before);
    bool read(const std::vector<std::string>& lines, size_t& pos, std::string& error);
    void clear();

private:
    bool read(const std::vector<std::string>& lines, size_t& pos, std::string& error, int depth, size_t& left);
    ~HostAttributes() { clear(); }
    struct Entry {
        std::string key;
        FVariant value;
        bool binary = false;
        std::vector<uint8_t> bytes;
        std::string text8;  // owned copy of an 8-bit text
        Text16 text16;      // owned copy of a 16-bit text
        std::string spelling;  // of a number, as read, where the writer would spell it otherwise
    };
    Entry& slot(const char* key);
    Entry& append(const char* key);
    Entry* find(const char* key);
    Entry* at(int32 index);
    static void assign(Entry& e, const FVariant& data);
    static void assignBytes(Entry& e, const void* data, uint32 bytes);
    int32 refCount = 1;
    std::deque<Entry> entries;  // a deque keeps text pointers valid as it grows
    std::unordered_map<std::string, size_t> byKey;  // place in entries
    std::vector<std::pair<std::string, std::deque<FVariant>>> queues;
};

} // namespace stavio
