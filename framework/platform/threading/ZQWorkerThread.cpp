#include "ZQWorkerThread.h"

ZQWorkerThread::ZQWorkerThread(const QString& name, QThread::Priority priority)
    : m_thread(new QThread)
    , m_anchor(new QObject) {
    m_thread->setObjectName(name);
    m_anchor->moveToThread(m_thread);
    m_thread->start(priority);
}

ZQWorkerThread::~ZQWorkerThread() {
    // Timers, sockets and processes belong to the thread they live on: end them there.
    call([this] {
        for (const QPointer<QObject>& object : std::as_const(m_adopted))
            delete object.data();
        delete m_anchor.data();
    });
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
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
