// Plain memory and string helpers of the store.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CsmdLib {

void MemSet(void* dst, uint8_t value, size_t n);
void MemNcpy(void* dst, const void* src, size_t n);
// Copies at most n characters and zero-fills the rest of the n.
void StrNcpy(char* dst, const char* src, size_t n);
int StrNcmp(const char* a, const char* b, size_t n);
// Copies n bytes; with compare set, returns 1 when any byte differed, else 0.
int MemCmpCpy(void* dst, const void* src, size_t n, bool compare);

// Clips value into [min, max], signed or unsigned; returns 0 when it was
// inside, 2 when clipped to max, 3 when clipped to min.
int32_t PrmClip(uint32_t* value, uint32_t min, uint32_t max, bool isSigned);

}  // namespace CsmdLib
