// The store's small platform layer: the memory-access lock and the
// changed-block accumulators of the consumers.
#pragma once

#include "MyLock.h"

#include <cstdint>

// Consumers that own a changed-block accumulator, in accumulator order.
constexpr int SMD_SUBFLG_NUM = 3;
extern const uint32_t smdSubFlgTbl[SMD_SUBFLG_NUM];  // 3, 5, 4

class CsmdPlatform {
public:
    CsmdPlatform();
    CsmdPlatform(const CsmdPlatform&) = delete;
    CsmdPlatform& operator=(const CsmdPlatform&) = delete;

    // [any thread] Recursive; the key is accepted and ignored.
    void Lock(uint32_t key);
    void Unlock(uint32_t key);

    // The store's own consumer.
    static uint32_t GetTaskId();

    // [lock held] Returns the consumer's accumulator and clears it; 0 for a
    // consumer without one.
    uint32_t GetSubFlg(uint32_t consumer);
    // [lock held] ORs blocks into the accumulator of every consumer whose bit
    // is set in consumerBits.
    void AddSubFlg(uint32_t consumerBits, uint32_t blocks);

private:
    MyLock lock_;
    uint32_t subFlg_[SMD_SUBFLG_NUM];
};
