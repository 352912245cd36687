#pragma once

#include "ZQMainThread.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <utility>

// Short blocking work (reading system files, asking the device lists) that
// must not hold up the main thread. Unlike ZQWorkerThread nothing ever waits
// for the work: a caller that stops waiting for it (a time-out) is never
// blocked by work that hangs, whose late result is then dropped.
namespace ZQBackgroundWork {

// Runs the work on a thread of the process's shared pool and hands its result
// to `done` on the main thread, unless the context object is gone by then.
template <class T> void run(QObject* context, std::function<T()> work, std::function<void(T)> done) {
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)] {
        T result = work();
        ZQMainThread::post([guard, done, result = std::move(result)] {
            if (guard)
                done(result);
        });
    });
}

} // namespace ZQBackgroundWork
