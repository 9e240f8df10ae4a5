/*
 * Gives the send thread one entry to two encoders: ParameterChange, which also owns the way to the
 * output thread, and BulkDump, which sends through that same ParameterChange. The output controls
 * are passed on to the OutThread and do nothing when there is none.
 */
#include "CmdTranslator.h"

#include "BulkDump.h"
#include "OutThread.h"
#include "ParameterChange.h"
#include "SysExCodec.h"

CmdTranslator::CmdTranslator(IUsbBulkPort* port) : change_(new ParameterChange(port)), dump_(new BulkDump())
{
    dump_->setSender(change_);
}

CmdTranslator::~CmdTranslator()
{
    // The dump encoder holds a plain pointer to change_, so it goes first.
    delete dump_;
    delete change_;
}

bool CmdTranslator::write(IModelService::XJ_COMMAND cmd, const void* data, int size, bool async) const
{
    // The dump encoder is tried only after change_ returned false, and it refuses everything but
    // the two dump commands. async does not reach it.
    return change_->convertToSysEx(cmd, data, size, async) || dump_->convertToSysEx(cmd, data, size);
}

void CmdTranslator::lockOutput(bool hold) const
{
    if (OutThread* out = change_->outThread())
        out->lockOutput(hold);
}

void CmdTranslator::flushOutput() const
{
    if (OutThread* out = change_->outThread())
        out->flush();
}

void CmdTranslator::settleOutput(const std::function<bool()>& present) const
{
    if (OutThread* out = change_->outThread())
        out->settle(present);
}

void CmdTranslator::setLossListener(std::function<void()> listener) const
{
    if (OutThread* out = change_->outThread())
        out->setLossListener(std::move(listener));
}

uint64_t CmdTranslator::handedWrites() const
{
    OutThread* out = change_->outThread();
    return out ? out->handedWrites() : 0;
}

uint64_t CmdTranslator::lostThrough() const
{
    OutThread* out = change_->outThread();
    return out ? out->lostThrough() : 0;
}

// Without an output thread the answer must be true: no idle listener would ever wake
// CmdSendThread::run, and its queue would wait for nothing.
bool CmdTranslator::outputTakesMore() const
{
    OutThread* out = change_->outThread();
    return !out || out->takesMore();
}

void CmdTranslator::setIdleListener(std::function<void()> listener) const
{
    if (OutThread* out = change_->outThread())
        out->setIdleListener(std::move(listener));
}

void CmdTranslator::setAsyncPort(IUsbBulkPort* port) const
{
    if (OutThread* out = change_->outThread())
        out->setAsyncPort(port);
}

bool CmdTranslator::translateUint16(unsigned short value, std::vector<unsigned char>* out)
{
    return SysEx::translateUint16(value, out);
}

bool CmdTranslator::translateUint32(unsigned int value, std::vector<unsigned char>* out)
{
    return SysEx::translateUint32(value, out);
}
