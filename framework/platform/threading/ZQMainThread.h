#pragma once

#include <QObject>
#include <functional>

// The one way to hop from an engine or worker thread to the main thread.
namespace ZQMainThread {

bool isMainThread();

// Runs the function at once when called on the main thread, else queues it there.
void run(std::function<void()> fn);
// The same, but a queued function is dropped when the context object is gone by then.
void run(QObject* context, std::function<void()> fn);

// Always queues the function on the main thread, even from the main thread.
void post(std::function<void()> fn);
// Queues the function on the main thread; it is dropped when the context
// object is gone by then.
void post(QObject* context, std::function<void()> fn);

// Runs the function on the main thread and waits for it to end: at once on
// the main thread, else blocking the calling thread. The main thread must not
// be waiting for the caller.
void call(const std::function<void()>& fn);

} // namespace ZQMainThread
