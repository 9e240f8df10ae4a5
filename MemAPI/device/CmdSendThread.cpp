#include "CmdSendThread.h"

#include "CmdTranslator.h"
#include "CommandData.h"
#include "ItemIds.h"

#include <unistd.h>

namespace {

constexpr uint16_t kAllChannels = 0xFFFF;

bool isDump(IModelService::XJ_COMMAND cmd)
{
    return cmd == IModelService::XJ_SCENE_DUMP || cmd == IModelService::XJ_MORPH_DUMP;
}

bool isStore(IModelService::XJ_COMMAND cmd)
{
    return cmd == IModelService::XJ_STORE || cmd == IModelService::XJ_STORE2;
}

}  // namespace

CmdSendThread::CmdSendThread(IUsbBulkPort* port)
    : IntervalThread(200, "Send"), translator_(new CmdTranslator(port)), port_(port)
{
    translator_->setIdleListener([this] { wake(); });
    start();
}

CmdSendThread::~CmdSendThread()
{
    translator_->setIdleListener(nullptr);
    stop();
    for (CommandData* c : queue_) {
        translator_->write(c->command(), c->payload(), c->size(), true);
        delete c;
    }
    queue_.clear();
    delete translator_;
}

void CmdSendThread::sleep(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

bool CmdSendThread::enqueue(IModelService::XJ_COMMAND cmd, const void* data, int size, bool more)
{
    if (isStop())
        return false;
    if (more) {
        translator_->lockOutput(true);
        hold_ = true;
    }
    {
        MyLocker g(&lock_);
        if (isNeededEnqueueData(queue_, cmd, data))
            queue_.push_back(new CommandData(cmd, data, size));
    }
    if (more) {
        retime();
        return true;
    }
    wake();
    if (hold_) {
        waitIdle();
        translator_->lockOutput(false);
        hold_ = false;
    }
    return true;
}

void CmdSendThread::setLossListener(std::function<void()> listener)
{
    translator_->setLossListener(std::move(listener));
}

uint64_t CmdSendThread::handedWrites() const { return translator_->handedWrites(); }

uint64_t CmdSendThread::lostThrough() const { return translator_->lostThrough(); }

bool CmdSendThread::post(IModelService::XJ_COMMAND cmd, const void* data, int size)
{
    if (isStop())
        return false;
    {
        MyLocker g(&lock_);
        if (isNeededEnqueueData(queue_, cmd, data))
            queue_.push_back(new CommandData(cmd, data, size));
    }
    wake();
    return true;
}

bool CmdSendThread::sendCmdSync(IModelService::XJ_COMMAND cmd, const void* data, int size)
{
    if (isStop() || !waitIdle())
        return false;
    CommandData c(cmd, data, size);
    return translator_->write(cmd, c.payload(), size, false);
}

bool CmdSendThread::isQueueEmpty()
{
    MyLocker g(&lock_);
    return queue_.empty();
}

void CmdSendThread::setAsyncPort(IUsbBulkPort* port, const std::function<bool()>& present)
{
    bool hadPort;
    {
        MyLocker g(&lock_);
        if (port == port_)
            return;
        hadPort = port_ != nullptr;
    }
    // A program that closes its port right after a change (as it ends, or
    // when it hands the device over) keeps that change: the commands queued
    // for the old port are written to it before it goes.
    if (hadPort && !hold_ && !isStop()) {
        wake();
        if (waitIdle())
            translator_->flushOutput();
    }
    if (hadPort && present)
        translator_->settleOutput(present);
    {
        MyLocker g(&lock_);
        clearQueue();
        port_ = port;
    }
    // A command being written now must land before the switch, so that it
    // is dropped with the old port's output.
    waitIdle();
    translator_->setAsyncPort(port);
}

void CmdSendThread::run()
{
    // While the output holds what it was given, the queue waits: a setting
    // that comes meanwhile replaces the queued one instead of following it
    // to the device. The output's idle listener wakes this thread.
    if (draining_ == 0 && !translator_->outputTakesMore())
        return;
    // What is queued now goes; what comes meanwhile waits for the next
    // turn. Commands stay queued until taken, so that later settings still
    // merge into them.
    size_t count;
    {
        MyLocker g(&lock_);
        count = queue_.size();
    }
    for (; count > 0 && !isStop(); --count) {
        CommandData* c;
        {
            MyLocker g(&lock_);
            if (queue_.empty())
                break;
            c = queue_.front();
            queue_.pop_front();
            busy_ = true;
        }
        translator_->write(c->command(), c->payload(), c->size(), true);
        const bool dump = isDump(c->command());
        delete c;
        // The device needs a moment after a dump before the next command;
        // what follows merges meanwhile and goes in the next turn.
        if (dump)
            sleep(100);
        {
            MyLocker g(&lock_);
            busy_ = false;
        }
        if (dump) {
            wake();
            return;
        }
    }
}

bool CmdSendThread::isNeededEnqueueData(std::deque<CommandData*>& queue, IModelService::XJ_COMMAND cmd,
                                        const void* data)
{
    if (cmd != IModelService::XJ_SET_PRM || !data)
        return true;
    const auto* info = static_cast<const IModelService::PRM_INFO*>(data);
    if (info->prmId == ChPairOnf)
        return true;
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        CommandData* c = *it;
        // The device must end with the value the memory holds; a value
        // never moves ahead of an effect assignment, which sets up the block
        // it belongs to anew.
        if (isDump(c->command()) || isStore(c->command()) || c->command() == IModelService::XJ_FX_ASSIGN ||
            c->command() == IModelService::XJ_FX_RESET)
            return true;
        const IModelService::PRM_INFO* q = c->prmInfo();
        if (!q)
            continue;
        if (q->channel != info->channel) {
            if (q->prmId == info->prmId && (q->channel == kAllChannels || info->channel == kAllChannels))
                return true;
            continue;
        }
        if (q->prmId == ChPairOnf || q->prmId == FxRevType)
            return true;
        if (q->prmId == info->prmId) {
            c->replacePrmInfo(info);
            return false;
        }
    }
    return true;
}

bool CmdSendThread::hasWork()
{
    MyLocker g(&lock_);
    return !queue_.empty();
}

bool CmdSendThread::waitIdle()
{
    ++draining_;
    wake();
    for (;;) {
        {
            MyLocker g(&lock_);
            if (queue_.empty() && !busy_)
                break;
        }
        if (isStop()) {
            --draining_;
            return false;
        }
        sleep(1);
    }
    --draining_;
    return true;
}

void CmdSendThread::clearQueue()
{
    MyLocker g(&lock_);
    for (CommandData* c : queue_)
        delete c;
    queue_.clear();
}
