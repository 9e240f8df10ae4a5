// Decoders of the four groups of parameter changes the device sends. Each
// takes the payload after the group byte, its length counting the closing
// F7. [receive thread]
#pragma once

#include "MemAPI.h"
#include "ModelService.h"

// Group 1: a parameter value, written into memory without sending it back.
class ParameterChangeMemory {
public:
    explicit ParameterChangeMemory(IZQMemAPI* memory) : memory_(memory) {}
    bool convertFromSysEx(const unsigned char* q, int m) const;

private:
    IZQMemAPI* memory_;
};

// Group 2: meter blocks (changes only; requests are ignored).
class ParameterChangeStatus {
public:
    explicit ParameterChangeStatus(IMeterObserver* meters) : meters_(meters) {}
    bool convertFromSysEx(const unsigned char* q, int m) const;
    // q: the bytes after the 02 sub-id.
    bool translateMeter(const unsigned char* q, int m) const;

private:
    IMeterObserver* meters_;
};

// Group 3: a function value (a store has finished, ...).
class ParameterChangeFunction {
public:
    explicit ParameterChangeFunction(IStatusObserver* status) : status_(status) {}
    bool convertFromSysEx(const unsigned char* q, int m) const;

private:
    IStatusObserver* status_;
};

// Group 0: the version report.
class ParameterChangeSystem {
public:
    explicit ParameterChangeSystem(IStatusObserver* status) : status_(status) {}
    bool convertFromSysEx(const unsigned char* q, int m) const;

private:
    IStatusObserver* status_;
};
