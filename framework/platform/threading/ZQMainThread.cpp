/*
 * Reaches the main thread by queuing on the application object, so a queued function waits until
 * that thread's event loop runs.
 */
#include "ZQMainThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace ZQMainThread {

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void run(std::function<void()> fn) {
    if (isMainThread())
        fn();
    else
        post(std::move(fn));
}

void run(QObject* context, std::function<void()> fn) {
    if (isMainThread())
        fn();
    else
        post(context, std::move(fn));
}

void post(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void post(QObject* context, std::function<void()> fn) {
    QPointer<QObject> guard(context);
    // The guard is tested on the main thread right before the call, so a context living there
    // cannot vanish in between.
    post([guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

void call(const std::function<void()>& fn) {
    // Waiting on its own queue would deadlock the main thread.
    if (isMainThread())
        fn();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

} // namespace ZQMainThread
