/*
 * Fills the class records a host reads and keeps them in a growing table from which instances are
 * made. Each registerClass appends an entry with an 8-bit and a 16-bit record, the create function
 * and its context. The query methods copy records out by index, and createInstance finds its entry
 * by the id in the 16-bit record, which every registration fills. Entries are not removed, so an
 * index handed to the host keeps its meaning for the factory's life.
 */
#include "sdk/base/factory/pluginfactory.h"

#include <cstdlib>
#include <cstring>

namespace Ostrel {

CPluginFactory* gPluginFactory = nullptr;

namespace {

// As strncpy: at most the field, zeros after a shorter text; a text of the
// field size or longer fills it without terminator. Null leaves it zero.
template <size_t N>
void copyField(char8 (&field)[N], const char8* text)
{
    size_t i = 0;
    for (; text && i < N && text[i]; ++i)
        field[i] = text[i];
    for (; i < N; ++i)
        field[i] = 0;
}

// Bytes are widened one by one, not decoded as UTF-8. The step through uint8 turns 0xE9 into
// 0x00E9, where a signed char would give 0xFFE9. The loop ends at N - 1, so the zero set by memset
// stays as terminator even when the source has none.
template <size_t N, size_t M>
void widenField(char16 (&field)[N], const char8 (&text)[M])
{
    static_assert(N == M, "fields of one size");
    std::memset(field, 0, sizeof(field));
    for (size_t i = 0; i < N - 1 && text[i]; ++i)
        field[i] = char16(uint8(text[i]));
}

} // namespace

PFactoryInfo::PFactoryInfo()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

PFactoryInfo::PFactoryInfo(const char8* v, const char8* u, const char8* e, int32 f)
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    copyField(vendor, v);
    copyField(url, u);
    copyField(email, e);
    flags = f | kUnicode;
}

PClassInfo::PClassInfo()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

PClassInfo::PClassInfo(const TUID id, int32 c, const char8* cat, const char8* n)
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    if (id)
        std::memcpy(cid, id, sizeof(TUID));
    cardinality = c;
    copyField(category, cat);
    copyField(name, n);
}

PClassInfo2::PClassInfo2()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

PClassInfo2::PClassInfo2(const TUID id, int32 c, const char8* cat, const char8* n, int32 flags,
                         const char8* sub, const char8* v, const char8* ver, const char8* sdk)
{
    // The first fields are those of a PClassInfo.
    PClassInfo head(id, c, cat, n);
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // The head is 116 bytes and classFlags starts at offset 116, so this fills cid to name and
    // leaves the later fields zero.
    std::memcpy(static_cast<void*>(this), &head, sizeof(head));
    classFlags = uint32(flags);
    copyField(subCategories, sub);
    copyField(vendor, v);
    copyField(version, ver);
    copyField(sdkVersion, sdk);
}

PClassInfoW::PClassInfoW()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void PClassInfoW::fromAscii(const PClassInfo2& ci2)
{
    std::memcpy(cid, ci2.cid, sizeof(TUID));
    cardinality = ci2.cardinality;
    // The category is 8-bit and of equal size in both records, so it is copied whole, as
    // subCategories is below.
    std::memcpy(category, ci2.category, sizeof(category));
    widenField(name, ci2.name);
    classFlags = ci2.classFlags;
    std::memcpy(subCategories, ci2.subCategories, sizeof(subCategories));
    widenField(vendor, ci2.vendor);
    widenField(version, ci2.version);
    widenField(sdkVersion, ci2.sdkVersion);
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
    // The entries are plain data from realloc and need no destructors; the registered contexts are
    // left alone.
    std::free(classes);
}

ResultCode CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    FUID asked(_iid);
    // The factory interfaces form one inheritance chain, so the same pointer serves each accepted
    // id.
    if (asked == IPluginFactory::iid || asked == IPluginFactory2::iid || asked == IPluginFactory3::iid ||
        asked == FUnknown::iid) {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return resultOk;
    }
    *obj = nullptr;
    return noInterface;
}

// Makes room for one more entry in steps of ten: the first registration allocates 10, the eleventh
// 20. realloc may move the table, so a pointer to an entry must not be kept across a registration.
bool CPluginFactory::growClasses()
{
    if (classCount < maxClassCount)
        return true;
    int32 grown = maxClassCount + 10;
    auto* table = static_cast<ClassEntry*>(std::realloc(classes, size_t(grown) * sizeof(ClassEntry)));
    if (!table)
        return false;
    // Table and capacity change only after success; when realloc fails, the old block is still
    // valid and its classes stay registered.
    classes = table;
    maxClassCount = grown;
    return true;
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction create, void* context)
{
    if (!info || !create)
        return false;
    // The constructor zeroes the record, so the fields beyond the PClassInfo part, such as
    // classFlags and vendor, enter the table as zero or empty text.
    PClassInfo2 info2;
    std::memcpy(static_cast<void*>(&info2), info, sizeof(PClassInfo));
    return registerClass(&info2, create, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context)
{
    // The order matters: a null record or function is refused before the table grows.
    if (!info || !create || !growClasses())
        return false;
    ClassEntry& entry = classes[classCount];
    std::memcpy(&entry.info8, info, sizeof(PClassInfo2));
    entry.info16.fromAscii(*info);
    entry.createFunc = create;
    entry.context = context;
    entry.isUnicode = false;
    // Counted last, once every field is set, because new table memory holds undefined bytes.
    ++classCount;
    return true;
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunction create, void* context)
{
    if (!info || !create || !growClasses())
        return false;
    ClassEntry& entry = classes[classCount];
    // Clears the undefined bytes of the new entry; isUnicode below keeps the 8-bit queries from
    // reading this record as a description.
    std::memset(static_cast<void*>(&entry.info8), 0, sizeof(PClassInfo2));
    std::memcpy(&entry.info16, info, sizeof(PClassInfoW));
    entry.createFunc = create;
    entry.context = context;
    entry.isUnicode = true;
    ++classCount;
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (int32 i = 0; i < classCount; ++i)
        if (cid == classes[i].info16.cid)
            return true;
    return false;
}

ResultCode CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    // A null info is ignored and still answered with resultOk, unlike in the class queries, which
    // answer invalidArgument.
    if (info)
        std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return resultOk;
}

int32 CPluginFactory::countClasses()
{
    return classCount;
}

// The first bytes of an entry's 8-bit record (a PClassInfo is the start of
// a PClassInfo2); zeros and resultFalse for a class known in 16 bits only.
ResultCode CPluginFactory::copyClassInfo8(int32 index, void* info, size_t size) const
{
    if (!info || index < 0 || index >= classCount)
        return invalidArgument;
    if (classes[index].isUnicode) {
        std::memset(info, 0, size);
        return resultFalse;
    }
    // The size picks the form: the first 116 bytes for a PClassInfo, or all 440 for a PClassInfo2.
    std::memcpy(info, &classes[index].info8, size);
    return resultOk;
}

ResultCode CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    return copyClassInfo8(index, info, sizeof(PClassInfo));
}

ResultCode CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    return copyClassInfo8(index, info, sizeof(PClassInfo2));
}

ResultCode CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info || index < 0 || index >= classCount)
        return invalidArgument;
    // No isUnicode test is needed, since the 16-bit record is filled for 8-bit registrations too.
    std::memcpy(info, &classes[index].info16, sizeof(PClassInfoW));
    return resultOk;
}

// Once obj is known to be non-null, *obj is null on each failure path, so the caller never sees a
// stale pointer.
ResultCode CPluginFactory::createInstance(const char8* cid, const char8* _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    *obj = nullptr;
    if (!cid || !_iid)
        return noInterface;
    for (int32 i = 0; i < classCount; ++i) {
        const ClassEntry& entry = classes[i];
        // The ids are 16 raw bytes that may include zeros, so they are not compared as text. The
        // first match decides: a later entry with the same id is listed but not created from.
        if (std::memcmp(entry.info16.cid, cid, sizeof(TUID)) != 0)
            continue;
        // The create function's reference belongs to this method. For an object that starts at
        // count 1, the query raises it to 2 and the release leaves 1 for the caller; after a
        // failed query the release drops the last one.
        FUnknown* instance = entry.createFunc(entry.context);
        if (!instance)
            return noInterface;
        void* answer = nullptr;
        if (instance->queryInterface(_iid, &answer) != resultOk || !answer) {
            instance->release();
            return noInterface;
        }
        // The caller keeps the reference the query added.
        instance->release();
        *obj = answer;
        return resultOk;
    }
    return noInterface;
}

// The context is neither stored nor referenced.
ResultCode CPluginFactory::setHostContext(FUnknown*)
{
    return notImplemented;
}

} // namespace Ostrel
