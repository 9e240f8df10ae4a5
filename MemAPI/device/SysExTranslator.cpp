/*
 * Checks the outer frame of a message, strips its first two bytes and hands the rest to the
 * parameter changes or the bulk dump.
 */
#include "SysExTranslator.h"

#include "BulkDump.h"
#include "ParameterChange.h"
#include "SysExFormat.h"

SysExTranslator::SysExTranslator(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status)
    : change_(new ParameterChange(memory, meters, status)), dump_(new BulkDump(memory))
{
}

SysExTranslator::~SysExTranslator()
{
    delete change_;
    delete dump_;
}

bool SysExTranslator::read(const unsigned char* msg, int len) const
{
    if (!msg || len < 2 || msg[0] != SysEx::SOX || msg[1] != ZQ640Device::kMakerId || msg[len - 1] != SysEx::EOX)
        return false;
    const unsigned char* p = msg + 2;
    int n = len - 2;
    // The header alone decides: a parameter message that then fails to decode is not tried as a
    // dump.
    if (change_->checkHeader(p, n, nullptr))
        return change_->convertFromSysEx(p, n);
    return dump_->convertFormSysEx(p, n);
}
