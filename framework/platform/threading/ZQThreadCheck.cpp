/*
 * Backs ZQ_ASSERT_THREAD with two tests for its condition and the report that ends the program
 * when one fails.
 */
#include "ZQThreadCheck.h"

#include "ZQMainThread.h"

#include <QObject>
#include <QThread>
#include <QtGlobal>
#include <cstdlib>

namespace ZQThreadCheck {

bool onMainThread() {
    return ZQMainThread::isMainThread();
}

bool onThreadOf(const QObject* object) {
    return object && object->thread() == QThread::currentThread();
}

void fail(const char* call, const char* condition) {
    qFatal("%s called on the wrong thread (%s): thread \"%s\"", call, condition,
           qPrintable(QThread::currentThread()->objectName()));
    // Keeps the noreturn promise should qFatal ever return.
    std::abort();
}

} // namespace ZQThreadCheck
