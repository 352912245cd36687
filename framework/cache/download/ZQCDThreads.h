#pragma once

#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQWorkerThread.h"

#include <memory>

// A thread cannot wait for its own end: when the last owner of a worker
// thread lets go on that very thread, the main thread ends it.
struct ZQCDWorkerThreadDeleter {
    void operator()(ZQWorkerThread* thread) const {
        if (thread->isCurrent())
            ZQMainThread::post([thread] { delete thread; });
        else
            delete thread;
    }
};

using ZQCDWorkerThreadPointer = std::unique_ptr<ZQWorkerThread, ZQCDWorkerThreadDeleter>;
