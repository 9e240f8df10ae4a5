/*
 * Holds the strip's spots, ten tables of 17 parameter values, and turns the morph position into
 * parameters by blending spots around it. SetParameter passes a morph change to MorphParamChanged,
 * which writes the entries through WriteMorphValue. The state goes out through GetChunk and comes
 * back through SetChunk and ReadChunk, which clamps copies before it changes the tables, then the
 * parameters, then the FBLD manager's data and the device. The spots also have a big-endian block
 * form, read and written through ZBDStream. A single entry of -1 marks its whole spot as missing.
 */
#include "YChannel_StripEffect.h"

#include "Channel_Strip.h"
#include "ChunkForm.h"
#include "FBLD.h"
#include "YChannelStripChunk.h"
#include "YChannel_StripStorage.h"

#include "ItemTable.h"
#include "module/YM7QParameterStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool littleEndianHost()
{
    const uint16_t probe = 1;
    unsigned char b;
    std::memcpy(&b, &probe, 1);
    return b == 1;
}

const unsigned char kMagic[4] = {'F', 'B', 'L', 'D'};

// A chunk longer than this is no chunk of ours.
constexpr size_t kChunkReadLimit = 64 * 1024;

// The chunk in the plug-ins' width: the editor libraries' form converted.
void toPluginWidth(std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> wide;
    if (ChunkForm::toPlugin(bytes.data(), bytes.size(), wide))
        bytes.swap(wide);
}

// Whether the chunk is whole: ReadChunk takes it, and it holds all the
// parameters, the spot tables and nothing after them. Reads into scratch
// buffers only; why (at least 160 bytes, or null) says what is wrong, as
// "the state ..." would go on.
bool chunkWhole(const uint8_t* data, size_t size, char* why, QRP_ChunkCheck* check = nullptr)
{
    const auto wrong = [&](const std::string& text) {
        if (why)
            std::snprintf(why, 160, "%s", text.c_str());
        return false;
    };
    if (size == 0)
        return true;  // no chunk: nothing to refuse
    if (!data || size > kChunkReadLimit)
        return wrong("has a chunk larger than " + std::to_string(kChunkReadLimit) + " bytes");
    std::vector<uint8_t> bytes(data, data + size);
    toPluginWidth(bytes);
    YMemoryStream in(bytes.data(), long(bytes.size()), long(bytes.size()));
    AnalyzerError error;
    float values[kChunk_Params];
    char name[kTableNameSize] = {};
    short tables[kBlendTables][kBlendEntries];
    ChunkContents contents;
    YChannelStripChunk().LoadBinALL(in, error, values, name, tables, &contents);
    if (error.isError()) {
        // The reader's text: a line that it was reading, the reason, the
        // position; the reason is what the user is told.
        std::string text = error.getMessage();
        // The lines "read csv-file error.", "The chunk size is abnormal." and "file-pos :
        // 0x00000010" come down to "the chunk size is abnormal". The searches depend on the
        // wording that DoDevazFileBinException uses.
        if (text.find(" csv-file error.\n") != std::string::npos)
            text.erase(0, text.find('\n') + 1);
        if (text.find("file-pos") != std::string::npos)
            text.erase(text.find("file-pos"));
        while (!text.empty() && (text.back() == '\n' || text.back() == '.'))
            text.pop_back();
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
            text[0] = char(text[0] - 'A' + 'a');
        return wrong("has a chunk that cannot be read: " + text);
    }
    if (!contents.fills)
        return wrong("has a chunk that does not end where its length says");
    // Stricter than ReadChunk, which also takes a short block: 40 bytes are reported as 10 of the
    // 22 values.
    if (!contents.params || contents.paramLength != int64_t(4 * kChunk_Params))
        return wrong("has a chunk whose parameter block holds " + std::to_string(contents.paramLength / 4) + " of the " +
                     std::to_string(int(kChunk_Params)) + " values");
    if (!contents.tables)
        return wrong("has a chunk without spot tables");
    if (check) {
        static_assert(kChunk_Params <= sizeof check->values / sizeof check->values[0], "room for the values");
        check->valueCount = kChunk_Params;
        std::copy(values, values + kChunk_Params, check->values);
    }
    return true;
}
}  // namespace

// Brings a value into the range of the entry's item. -1 goes through untouched because TableExist
// reads it as the mark of a missing spot; clamped to a minimum of 0, it would make the spot exist.
// Without a known entry or item there is no range to apply.
short ClampSpotValue(long entry, long value)
{
    if (value == -1 || entry < 0 || entry >= SMD_MORPH_PRM_NUM)
        return short(value);
    const T_SMD_ITEM* item = smd_GetItem(smdMorphPointItemTbl[entry]);
    if (!item)
        return short(value);
    const long low = smd_IsSigned(*item) ? long(item->min.SLNG) : long(item->min.ULNG);
    const long high = smd_IsSigned(*item) ? long(item->max.SLNG) : long(item->max.ULNG);
    return short(std::max(low, std::min(high, value)));
}

// ---- ZBDStream ------------------------------------------------------------------

long ZBDStream::Read(void* buffer, long length)
{
    // All bytes of the call are turned round together, so one call has to read one number: two
    // shorts in one call would also swap places.
    const long n = YMemoryStream::Read(buffer, length);
    if (n > 1 && littleEndianHost())
        std::reverse(static_cast<unsigned char*>(buffer), static_cast<unsigned char*>(buffer) + n);
    return n;
}

// The caller's data is const, so it is sent byte by byte from the last to the first instead of
// being reversed in place.
long ZBDStream::Write(const void* data, long length)
{
    if (length <= 1 || !littleEndianHost())
        return YMemoryStream::Write(data, length);
    long written = 0;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (long i = length - 1; i >= 0; --i)
        written += YMemoryStream::Write(p + i, 1);
    return written;
}

// ---- effect -----------------------------------------------------------------------

YChannel_StripEffect::YChannel_StripEffect(YEffectWrapper* w) : YOldEffect(w), tables{}, tableName{}, morphWriteFlag(0)
{
    for (int s = 0; s < kBlendTables; ++s) {
        for (int e = 0; e < kBlendEntries; ++e)
            tables[s][e] = defaultTab[s][e];
    }
    SetTableName("01 Basic");
}

YChannel_StripEffect::~YChannel_StripEffect() {}

YChannel_StripStorage* YChannel_StripEffect::GetChannelStripStorage() const
{
    return dynamic_cast<YChannel_StripStorage*>(parameterStorage);
}

bool YChannel_StripEffect::GetEffectProperty(long id, void* data)
{
    if (id == kQRP_EffectProperty_ChunkRefused) {
        if (!data)
            return false;
        *static_cast<bool*>(data) = chunkRefused;
        return true;
    }
    if (id == kQRP_EffectProperty_ChunkReadable) {
        auto* check = static_cast<QRP_ChunkCheck*>(data);
        if (!check || check->size < 0)
            return false;
        // Reset first, so that a failed check leaves no values from an earlier call. The return
        // value only says that the question was answered; the verdict is in readable.
        check->why[0] = 0;
        check->valueCount = 0;
        check->readable =
            chunkWhole(static_cast<const uint8_t*>(check->bytes), size_t(check->size), check->why, check);
        return true;
    }
    if (id == kChannelStrip_EffectProperty_FBLDManager) {
        YChannel_StripStorage* storage = GetChannelStripStorage();
        if (!storage || !data)
            return false;
        *static_cast<FBLD_Manager**>(data) = storage->GetFBLDManager();
        return true;
    }
    return YOldEffect::GetEffectProperty(id, data);
}

float YChannel_StripEffect::GetParameter(long index) { return YOldEffect::GetParameter(index); }
void YChannel_StripEffect::SetProgram(long program) { YOldEffect::SetProgram(program); }
void YChannel_StripEffect::ProgramChange() { YOldEffect::ProgramChange(); }

void YChannel_StripEffect::SetParameter(long index, float value)
{
    YOldEffect::SetParameter(index, value);
    if (index == kDD_Morph) {
        MorphParamChanged(kDD_Morph, value);
    } else if (index == kDD_Bypass) {
        const bool on = !(value < 0.5f);  // NaN counts as on
        SetParamBoolValue(kDD_EqBypass, on);
        SetParamBoolValue(kDD_CompBypass, on);
    } else if (index == kDD_EqBypass || index == kDD_CompBypass) {
        // The master is on only when both parts are: switching one off clears it, switching the
        // second on sets it.
        if (parameterStorage) {
            SetParamBoolValue(kDD_Bypass, parameterStorage->GetBoolValue(kDD_EqBypass) &&
                                              parameterStorage->GetBoolValue(kDD_CompBypass));
        }
    }
}

bool YChannel_StripEffect::TableExist(long spot) const
{
    if (spot < 0 || spot >= kBlendTables)
        return false;
    for (int e = 0; e < kBlendEntries; ++e) {
        if (tables[spot][e] == -1)
            return false;
    }
    return true;
}

long YChannel_StripEffect::GetBlendPointTable(long spot, long entry) const
{
    // As unsigned long a negative index becomes a huge number, so one comparison covers both ends.
    // The -1 returned here cannot be told from an unset entry.
    if (static_cast<unsigned long>(spot) > 9 || static_cast<unsigned long>(entry) > 16)
        return -1;
    return tables[spot][entry];
}

long YChannel_StripEffect::GetBlendPointTableIndex(long spot, long entry) const
{
    if (static_cast<unsigned long>(spot) > 9 || static_cast<unsigned long>(entry) > 16)
        return -2;
    return entry + 1;
}

// Entry e belongs to parameter e + 1, so the 17 entries cover parameters 1 to 17. The parameter's
// default follows the spot as well. parameterStorage must exist; MorphParamChanged checks that
// before it comes here.
void YChannel_StripEffect::WriteMorphValue(long entry, long value)
{
    const long idx = entry + 1;
    const float w = parameterStorage->YLibToNormalized(idx, float(value));
    morphWriteFlag = 1;
    SetParamNormalizedValue(idx, w);
    parameterStorage->SetNormalizedDefaultValue(idx, w);
    ParameterInfoChanged(idx);
}

void YChannel_StripEffect::ApplyTable(long spot)
{
    for (long e = 0; e < kBlendEntries; ++e)
        WriteMorphValue(e, tables[spot][e]);
}

// Neighbouring spots lie 15 morph steps apart. At 51, x is 3.4, so n is 3 and f is 0.4; with 10 in
// the lower spot and 21 in the upper, an entry becomes 14.4, cut to 14. At 45, f is 0 and spot 3,
// if complete, is applied as it stands.
void YChannel_StripEffect::MorphParamChanged(long, float value)
{
    if (!parameterStorage || std::isnan(value))
        return;
    // Held to 0..1: beyond it the conversion to the morph's steps wraps
    // around. The position's whole part is floored, so the blend weight
    // stays in 0..1.
    const float held = std::max(0.0f, std::min(1.0f, value));
    const double x = parameterStorage->NormalizedToYLib(kDD_Morph, held) / 15.0;
    const long n = long(std::floor(x));
    if (n < 0) {
        for (long k = 0; k <= 8; ++k) {
            if (TableExist(k))
                return ApplyTable(k);
        }
        return;
    }
    if (n > 8) {
        for (long k = 8; k >= 1; --k) {
            if (TableExist(k))
                return ApplyTable(k);
        }
        return;
    }
    long L = -1;
    for (long k = n; k >= 0; --k) {
        if (TableExist(k)) {
            L = k;
            break;
        }
    }
    // Spot 9 stands in when nothing complete lies from n + 1 to 8. It has not been tested at this
    // point, so the uses of U below ask TableExist first.
    long U = 9;
    for (long k = n + 1; k <= 8; ++k) {
        if (TableExist(k)) {
            U = k;
            break;
        }
    }
    const double f = x - double(n);
    if (L >= 0 && TableExist(U) && f != 0) {
        for (long e = 0; e < kBlendEntries; ++e) {
            const double v = (double(tables[U][e]) - double(tables[L][e])) * f + double(tables[L][e]);
            WriteMorphValue(e, long(int16_t(std::trunc(v))));
        }
        return;
    }
    // No pair to blend: one spot is taken whole, the lower one if there is one. Without either the
    // parameters stay as they are.
    if (L >= 0)
        ApplyTable(L);
    else if (TableExist(U))
        ApplyTable(U);
}

// A block of another size or without the tag leaves the tables alone. The values start at 32 and
// each spot takes 40 bytes, 17 numbers of two bytes and 6 of padding, so spot 2 starts at 112.
// Only the first kSpotBlock_Spots tables are replaced.
void YChannel_StripEffect::LoadData2Table(const unsigned char* block, unsigned long size)
{
    if (!block || size != kSpotBlock_Size)
        return;
    if (std::memcmp(block, kMagic, 4) != 0)
        return;
    // Reads only; the stream never writes through the pointer.
    ZBDStream s(const_cast<unsigned char*>(block), kSpotBlock_Size, kSpotBlock_Size);
    s.SetMarker(32, kQRP_StreamFrom_Begin);
    short read[kSpotBlock_Spots][kBlendEntries];
    for (int k = 0; k < kSpotBlock_Spots; ++k) {
        for (int e = 0; e < kBlendEntries; ++e) {
            int16_t v = 0;
            s.Read(&v, 2);
            read[k][e] = ClampSpotValue(e, v);
        }
        s.SetMarker(6, kQRP_StreamFrom_Current);
    }
    std::memcpy(tables, read, sizeof read);
}

// The counterpart of LoadData2Table. A block of 4 bytes or more gets the tag, but only one of the
// exact size gets the tables.
void YChannel_StripEffect::SaveData2Table(unsigned char* block, unsigned long size)
{
    if (!block || size < 4)
        return;
    std::memcpy(block, kMagic, 4);
    if (size != kSpotBlock_Size)
        return;
    ZBDStream s(block, kSpotBlock_Size, kSpotBlock_Size);
    s.SetMarker(4, kQRP_StreamFrom_Begin);
    const uint32_t zero = 0;
    for (int i = 0; i < 7; ++i)
        s.Write(&zero, 4);
    for (int k = 0; k < kSpotBlock_Spots; ++k) {
        for (int e = 0; e < kBlendEntries; ++e) {
            const int16_t v = tables[k][e];
            s.Write(&v, 2);
        }
        const unsigned char pad[6] = {0, 0, 0, 0, 0, 0};
        for (unsigned char c : pad)
            s.Write(&c, 1);
    }
}

const char* YChannel_StripEffect::GetTableName() const
{
    return tableName;
}

// name must not be tableName itself, which is cleared before the copy; null gives an empty name.
void YChannel_StripEffect::SetTableName(const char* name)
{
    size_t n = name ? strnlen(name, kTableNameSize - 1) : 0;
    // A cut through a character drops the whole character.
    if (n == kTableNameSize - 1 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) {
        // Bits 10 at the top mark a UTF-8 continuation byte. If the third byte of a character is
        // the first one cut, n goes back two to its lead byte, and the copy stops before it.
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    // Cleared in full, since GetChunk saves the name's whole width and would otherwise carry the
    // end of a longer earlier name.
    std::memset(tableName, 0, sizeof tableName);
    if (n)
        std::memcpy(tableName, name, n);
}

// ---- state chunk ---------------------------------------------------------------

long YChannel_StripEffect::GetChunkSize()
{
    // The save itself is run against a counting stream, so the size cannot drift from what
    // GetChunk writes.
    YNullStream counter;
    GetChunk(counter);
    return counter.GetLength();
}

void YChannel_StripEffect::GetChunk(YStream& stream)
{
    SetEditorProperty(kChannelStrip_EditorProperty_BeginGetChunk, nullptr);
    float values[kChunk_Params] = {};
    for (long i = 0; i < kChunk_Params && parameterStorage; ++i)
        values[i] = parameterStorage->GetNormalizedValue(i);
    YChannelStripChunk chunk;
    chunk.SaveBinALL(stream, values, tableName, tables);
    SetEditorProperty(kChannelStrip_EditorProperty_EndGetChunk, nullptr);
}

void YChannel_StripEffect::SetChunk(YStream& stream)
{
    // The chunk is the rest of the stream, in either width: the editor
    // libraries' 720-byte form is read as the same chunk.
    std::vector<uint8_t> bytes;
    unsigned char piece[256];
    for (;;) {
        const long n = stream.Read(piece, sizeof piece);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), piece, piece + n);
        if (bytes.size() > kChunkReadLimit)
            break;
    }
    // Nothing at all is no chunk to refuse: the state had none.
    chunkRefused = !bytes.empty();
    // By now chunkRefused is set for any data at all; ReadChunk clears it once the chunk has been
    // read without error.
    toPluginWidth(bytes);
    YMemoryStream in(bytes.data(), long(bytes.size()), long(bytes.size()));
    ReadChunk(in);
}

void YChannel_StripEffect::ReadChunk(YStream& stream)
{
    SetEditorProperty(kChannelStrip_EditorProperty_BeginSetChunk, nullptr);
    // A short parameter block leaves the rest at 0, whereas name and tables start from the present
    // ones, so a chunk without "ZBD " keeps them.
    float values[kChunk_Params] = {};
    char name[kTableNameSize];
    std::memcpy(name, tableName, sizeof name);
    short readTables[kBlendTables][kBlendEntries];
    std::memcpy(readTables, tables, sizeof tables);
    YChannel_StripStorage* storage = GetChannelStripStorage();
    IZQMemAPI* memory = storage ? storage->GetMemAPI() : nullptr;
    const uint16_t channel = storage ? storage->GetCh() : 0;

    // Read into copies; nothing of a bad chunk reaches the effect.
    AnalyzerError error;
    ChunkContents contents;
    YChannelStripChunk chunk;
    chunk.LoadBinALL(stream, error, values, name, readTables, &contents);
    if (error.isError())
        return;
    chunkRefused = false;

    // Values from outside: what the device would not keep is made what it
    // keeps, so plug-in, device and the next saved state agree.
    for (long k = 0; k < kBlendTables; ++k) {
        for (long e = 0; e < kBlendEntries; ++e)
            readTables[k][e] = ClampSpotValue(e, readTables[k][e]);
    }
    for (long i = 0; i < kChunk_Params && parameterStorage; ++i)
        values[i] = SaneNormalized(*parameterStorage, i, values[i]);

    // Before the parameters, since setting the morph reads the tables.
    std::memcpy(tables, readTables, sizeof tables);
    if (contents.params) {
        // The morph comes first because it overwrites parameters 1 to 17 with blended values; the
        // saved ones set after it have the last word, which keeps edits made on top of a spot.
        SetParameter(kDD_Morph, values[kDD_Morph]);
        for (long i = 0; i < kDD_Morph; ++i)
            SetParameter(i, values[i]);
    }
    SetTableName(name);

    if (storage) {
        FBLD_Manager* manager = storage->GetFBLDManager();
        // The search goes by the name just loaded, so SetTableName has to have run. The tables are
        // sent whether or not the name is found.
        if (FBLD_Data* found = manager->SearchData(tableName))
            manager->SetSelectData(found);
        unsigned char block[kSpotBlock_Size] = {};
        SaveData2Table(block, sizeof block);
        manager->SendMorphData(tableName, block, sizeof block);
    }
    SetEditorProperty(kChannelStrip_EditorProperty_EndSetChunk, nullptr);

    if (memory && contents.params && parameterStorage) {
        auto send = [&](long index) {
            const uint16_t id = storage->QRPIndexToM7QIndex(index);
            if (id >= kM7Q_DeviceIdLimit)
                return;
            // The fraction is dropped and a value that is not finite goes out as 0. By way of
            // int32_t a negative one keeps its two's complement form, -3 as 0xFFFFFFFD.
            const double y = std::trunc(double(parameterStorage->NormalizedToYLib(index, values[index])));
            memory->SetPrm(id, channel, uint32_t(int32_t(std::isfinite(y) ? y : 0)), 0, 0, true);
        };
        send(kDD_Morph);
        for (long i = 0; i < kDD_Morph; ++i)
            send(i);
    }
}

// ---- assembly ----------------------------------------------------------------------

YChannel_StripEffect* CreateChannelStripEffect(YEffectWrapper* wrapper)
{
    // The storage goes in before the core, so the effect already has its parameters when
    // Channel_Strip is constructed. No pointer is kept here; the effect goes to the caller.
    YChannel_StripEffect* effect = new YChannel_StripEffect(wrapper);
    effect->DoCreateVuBuffer(kDD_NumVuChannels);
    QRP_ParameterDefine defines[kDD_NumParams];
    ChannelStripParameterDefines(defines);
    effect->DoSetParameterStorage(new YChannel_StripStorage, defines, ProgramDefault, 1, kDD_NumParams);
    effect->DoSetPluginCore(new Channel_Strip(effect));
    return effect;
}
