#pragma once

#include "ZQMainThread.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>
#include <utility>

// A thread of its own with an event loop, for objects that must not run on the
// main thread (a socket, ping processes). Objects are adopted onto it, calls
// are posted to it or made on it blocking, and at teardown every adopted
// object still alive is deleted on the thread before the thread ends.
//
// Beside it, two hops that need no thread of one's own: the next turn of the
// loop of whatever thread an object lives on, and short blocking work on the
// process's shared pool.
class ZQWorkerThread {
public:
    explicit ZQWorkerThread(const QString& name, QThread::Priority priority = QThread::InheritPriority);
    // Whatever was posted before still runs. Destroyed from one of its own
    // calls, the thread ends by itself once that call and the ones queued
    // before have run, instead of being waited for.
    ~ZQWorkerThread();
    ZQWorkerThread(const ZQWorkerThread&) = delete;
    ZQWorkerThread& operator=(const ZQWorkerThread&) = delete;

    QThread* thread() const { return m_thread; }
    bool isCurrent() const { return QThread::currentThread() == m_thread; }

    // Moves a parentless object made on the calling thread to the worker thread.
    template <class T> T* adopt(T* object) {
        object->moveToThread(m_thread);
        m_adopted.append(object);
        return object;
    }

    // Queues the function on the thread; it is dropped once teardown has begun.
    void post(std::function<void()> fn) const;
    // Runs the function on the thread and waits for it; at once on the thread itself.
    void call(const std::function<void()>& fn) const;
    template <class R> R call(const std::function<R()>& fn) const {
        std::optional<R> result;
        call([&] { result = fn(); });
        return std::move(*result);
    }

    // Queues the function on the thread the context object lives on, for a
    // later turn of that thread's loop, from any thread; it is dropped when
    // the context is gone by then.
    static void postTo(QObject* context, std::function<void()> fn);

    // Short blocking work (reading system files, asking the device lists) on a
    // thread of the process's shared pool. Nothing ever waits for it, so a
    // caller that stops waiting (a time-out) is never held by work that hangs.
    static void runPooled(std::function<void()> work);
    // The same, handing the work's result to `done` on the main thread unless
    // the context object is gone by then.
    template <class T>
    static void runPooled(QObject* context, std::function<T()> work, std::function<void(T)> done) {
        QPointer<QObject> guard(context);
        runPooled([guard, work = std::move(work), done = std::move(done)] {
            T result = work();
            ZQMainThread::post([guard, done, result = std::move(result)] {
                if (guard)
                    done(result);
            });
        });
    }

private:
    QThread* m_thread;
    // Lives on the thread: the target of every queued call.
    QPointer<QObject> m_anchor;
    QList<QPointer<QObject>> m_adopted;
};
