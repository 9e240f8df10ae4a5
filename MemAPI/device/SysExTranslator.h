// Entry of the receive path: one whole message from the device, F0 through
// F7, to a parameter change decoder or the bulk dump. [receive thread]
#pragma once

#include "MemAPI.h"
#include "ModelService.h"

class ParameterChange;
class BulkDump;

class SysExTranslator {
public:
    SysExTranslator(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status);
    ~SysExTranslator();
    SysExTranslator(const SysExTranslator&) = delete;
    SysExTranslator& operator=(const SysExTranslator&) = delete;

    // Untrusted input: anything malformed, short or foreign is dropped.
    bool read(const unsigned char* msg, int len) const;

private:
    ParameterChange* change_;
    BulkDump* dump_;
};
