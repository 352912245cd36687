#include "ZQWorkerThread.h"

#include <QThreadPool>

ZQWorkerThread::ZQWorkerThread(const QString& name, QThread::Priority priority)
    : m_thread(new QThread)
    , m_anchor(new QObject) {
    m_thread->setObjectName(name);
    m_anchor->moveToThread(m_thread);
    m_thread->start(priority);
}

ZQWorkerThread::~ZQWorkerThread() {
    QThread* thread = m_thread;
    QObject* anchor = m_anchor.data();
    // Timers, sockets and processes belong to the thread they live on: end them there.
    auto teardown = [adopted = m_adopted, anchor] {
        for (const QPointer<QObject>& object : adopted)
            delete object.data();
        delete anchor;
    };
    if (isCurrent()) {
        // A thread cannot wait for its own end. The calls queued before still
        // run, then the thread ends and the object that ran it goes.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        QMetaObject::invokeMethod(
            anchor,
            [thread, teardown = std::move(teardown)] {
                teardown();
                thread->quit();
            },
            Qt::QueuedConnection);
        return;
    }
    call(teardown);
    thread->quit();
    thread->wait();
    delete thread;
}

void ZQWorkerThread::post(std::function<void()> fn) const {
    if (m_anchor)
        QMetaObject::invokeMethod(m_anchor, std::move(fn), Qt::QueuedConnection);
}

void ZQWorkerThread::call(const std::function<void()>& fn) const {
    if (isCurrent())
        fn();
    else if (m_anchor)
        QMetaObject::invokeMethod(m_anchor, fn, Qt::BlockingQueuedConnection);
}

void ZQWorkerThread::postTo(QObject* context, std::function<void()> fn) {
    if (!context)
        return;
    // Queued to the context itself: Qt drops the call once the context is gone.
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

void ZQWorkerThread::runPooled(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}
