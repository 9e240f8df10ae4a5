/*
 * Payloads already sorted by group are decoded through the SysEx functions and handed to the
 * memory or to an observer. Each decoder returns false when its target is null or the payload does
 * not fit. The targets are borrowed: nothing here deletes them.
 */
#include "ParameterChangeGroups.h"

#include "SysExCodec.h"

#include <cstdlib>
#include <vector>

bool ParameterChangeMemory::convertFromSysEx(const unsigned char* q, int m) const
{
    SysEx::MemoryChange c;
    if (!memory_ || !SysEx::decodeMemory(q, m, c))
        return false;
    // Never echoed: send is off for what the device reports.
    return memory_->SetPrm(c.prmId, c.channel, c.value, c.index, c.flags, false) >= 0;
}

bool ParameterChangeStatus::convertFromSysEx(const unsigned char* q, int m) const
{
    // Since m includes F7, at least 2 is needed for q[0] to be a data byte.
    if (m < 2 || q[0] != 0x02)
        return false;
    return translateMeter(q + 1, m - 1);
}

bool ParameterChangeStatus::translateMeter(const unsigned char* q, int m) const
{
    std::vector<unsigned int> values;
    if (!meters_ || !SysEx::decodeMeter(q, m, values))
        return false;
    meters_->Update(values.data(), static_cast<unsigned int>(values.size()));
    return true;
}

bool ParameterChangeFunction::convertFromSysEx(const unsigned char* q, int m) const
{
    unsigned int value;
    if (!status_ || !SysEx::decodeFunction(q, m, &value))
        return false;
    status_->Notify(IStatusObserver::STATUS_FUNCTION, nullptr, value);
    return true;
}

bool ParameterChangeSystem::convertFromSysEx(const unsigned char* q, int m) const
{
    SysEx::VersionReport report;
    if (!status_ || !SysEx::decodeVersion(q, m, report))
        return false;
    // The observer gets three pointers in any case; entries the report lacks stay null.
    uint16_t* texts[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < report.count; ++i) {
        const std::string& t = report.texts[static_cast<size_t>(i)];
        std::vector<uint16_t> wide;
        for (unsigned char c : t)
            wide.push_back(c);
        // CreateOLEString gets no length, so the text must carry its own terminator.
        wide.push_back(0);
        texts[i] = CreateOLEString(wide.data());
    }
    status_->Notify(IStatusObserver::STATUS_VERSION, texts, sizeof texts);
    // The strings live only until Notify returns, so an observer must copy what it wants to keep.
    // Freeing the null entries does nothing.
    for (uint16_t* t : texts)
        std::free(t);
    return true;
}
