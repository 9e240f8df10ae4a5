// Routes a device command to its message encoder or to the bulk dump.
#pragma once

#include "ModelService.h"
#include "UsbBulk.h"

#include <functional>
#include <vector>

class ParameterChange;
class BulkDump;

class CmdTranslator {
public:
    // Makes the sending ParameterChange on the port (which starts the output
    // thread) and the sending BulkDump.
    explicit CmdTranslator(IUsbBulkPort* port);
    ~CmdTranslator();
    CmdTranslator(const CmdTranslator&) = delete;
    CmdTranslator& operator=(const CmdTranslator&) = delete;

    bool write(IModelService::XJ_COMMAND cmd, const void* data, int size, bool async) const;
    void lockOutput(bool hold) const;
    void setAsyncPort(IUsbBulkPort* port) const;
    void flushOutput() const;
    // See OutThread::settle.
    void settleOutput(const std::function<bool()>& present) const;
    // See OutThread::setLossListener.
    void setLossListener(std::function<void()> listener) const;
    // See OutThread::handedWrites and OutThread::lostThrough (0 without an
    // output thread).
    uint64_t handedWrites() const;
    uint64_t lostThrough() const;
    // See OutThread::takesMore (true without an output thread) and
    // OutThread::setIdleListener.
    bool outputTakesMore() const;
    void setIdleListener(std::function<void()> listener) const;

    static bool translateUint16(unsigned short value, std::vector<unsigned char>* out);
    static bool translateUint32(unsigned int value, std::vector<unsigned char>* out);

private:
    ParameterChange* change_;
    BulkDump* dump_;
};
