/*
 * Holds the recursive lock and one word of pending changed-block bits per consumer; AddSubFlg ORs
 * bits in and GetSubFlg reads and clears them, so both need the lock held.
 */
#include "CsmdPlatform.h"

#include "ItemTable.h"

const uint32_t smdSubFlgTbl[SMD_SUBFLG_NUM] = {SMD_TASK_IF, SMD_TASK_OWN, SMD_TASK_DERIVED};

CsmdPlatform::CsmdPlatform() : subFlg_{0, 0, 0} {}

void CsmdPlatform::Lock(uint32_t) { lock_.lock(); }

void CsmdPlatform::Unlock(uint32_t) { lock_.unlock(); }

uint32_t CsmdPlatform::GetTaskId() { return SMD_TASK_OWN; }

uint32_t CsmdPlatform::GetSubFlg(uint32_t consumer)
{
    for (int i = 0; i < SMD_SUBFLG_NUM; ++i) {
        if (smdSubFlgTbl[i] == consumer) {
            const uint32_t blocks = subFlg_[i];
            subFlg_[i] = 0;
            return blocks;
        }
    }
    return 0;
}

void CsmdPlatform::AddSubFlg(uint32_t consumerBits, uint32_t blocks)
{
    for (int i = 0; i < SMD_SUBFLG_NUM; ++i) {
        // The consumer id is a bit position here: id 5 is matched by mask 0x20.
        if (consumerBits & (1u << smdSubFlgTbl[i]))
            subFlg_[i] |= blocks;
    }
}
