#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

// The one way to hop from an engine or worker thread to the main thread.
namespace ZQMainThread {

bool isMainThread();

// Runs the function at once when called on the main thread, else queues it there.
void run(std::function<void()> fn);

// Always queues the function on the main thread, even from the main thread.
void post(std::function<void()> fn);

// Queues the function on the main thread; it is dropped when the context object
// is gone by then.
void post(QObject* context, std::function<void()> fn);

} // namespace ZQMainThread
