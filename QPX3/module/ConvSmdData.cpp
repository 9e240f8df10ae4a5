#include "ConvSmdData.h"

#include "ItemTable.h"

long ConvSmdData(const char* name, const unsigned char* block, unsigned long size, unsigned short channel,
                 T_SMD_PRMINFO* records)
{
    if (!block || size != kConvSmd_BlockSize)
        return kConvSmd_BadSize;
    if (block[0] != 'F' || block[1] != 'B' || block[2] != 'L' || block[3] != 'D')
        return kConvSmd_BadMagic;
    if (!records)
        return kConvSmd_BadSize;

    T_SMD_PRMINFO* r = records;
    // Name: up to 255 characters, then zeros. Characters widen with their sign.
    bool ended = !name;
    for (int i = 0; i < kConvSmd_NameRecords; ++i) {
        signed char c = 0;
        if (!ended && i < kConvSmd_NameRecords - 1) {
            c = static_cast<signed char>(name[i]);
            if (c == 0)
                ended = true;
        }
        *r++ = T_SMD_PRMINFO{MorphSystemName, uint16_t(i), uint32_t(int32_t(c)), channel};
    }
    // The id is a text of up to four characters: what follows its end is 0.
    bool idEnded = false;
    for (int i = 0; i < kConvSmd_IdRecords; ++i) {
        idEnded = idEnded || block[16 + i] == 0;
        const signed char b = idEnded ? 0 : static_cast<signed char>(block[16 + i]);
        *r++ = T_SMD_PRMINFO{MorphSystemId, uint16_t(i), uint32_t(int32_t(b)), channel};
    }
    // Spot by spot, in block order. The words are the block's signed
    // values: the memory takes a negative one as below the item's range,
    // as the effect does with its tables.
    for (int spot = 0; spot < kConvSmd_Spots; ++spot) {
        for (int entry = 0; entry < kConvSmd_Entries; ++entry) {
            const unsigned char* p = block + 32 + 40 * spot + 2 * entry;
            const int16_t v = int16_t(uint16_t(p[0] << 8 | p[1]));
            *r++ = T_SMD_PRMINFO{uint16_t(MorphCompAttack + entry), 0, uint32_t(int32_t(v)),
                                 uint16_t(channel * kConvSmd_Spots + spot)};
        }
    }
    *r = T_SMD_PRMINFO{SMD_PRMINFO_END, 0, 0, 0};
    return kConvSmd_OK;
}
