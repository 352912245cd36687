#pragma once

#include <QtGlobal>

class QObject;

// Whether a call runs on the thread its class says it belongs to. A header
// that tells which thread a call belongs to has the call check it with
// ZQ_ASSERT_THREAD, which stops the program on any other thread in a debug
// build and compiles to nothing (the condition unevaluated) under NDEBUG.
namespace ZQThreadCheck {

// The thread the application object was made on.
bool onMainThread();
// The thread the object lives on; false for no object.
bool onThreadOf(const QObject* object);
// Stops the program, naming the call and the condition that failed.
[[noreturn]] void fail(const char* call, const char* condition);

} // namespace ZQThreadCheck

#ifdef NDEBUG
#define ZQ_ASSERT_THREAD(onRightThread) static_cast<void>(sizeof(static_cast<bool>(onRightThread)))
#else
#define ZQ_ASSERT_THREAD(onRightThread)                                                                      \
    ((onRightThread) ? static_cast<void>(0) : ZQThreadCheck::fail(Q_FUNC_INFO, #onRightThread))
#endif
