#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>

// A thread of its own with an event loop, for objects that must not run on the
// main thread (a socket, ping processes). Objects are adopted onto it, calls
// are posted to it or made on it blocking, and at teardown every adopted
// object still alive is deleted on the thread before the thread ends.
class ZQWorkerThread {
public:
    explicit ZQWorkerThread(const QString& name, QThread::Priority priority = QThread::InheritPriority);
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

private:
    QThread* m_thread;
    // Lives on the thread: the target of every queued call.
    QPointer<QObject> m_anchor;
    QList<QPointer<QObject>> m_adopted;
};
