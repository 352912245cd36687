#pragma once

#include <functional>

class QWidget;

// What the top web container needs of the lesson replay window: a view to lay
// over its page. The replay itself (its players and page events) lives with it.
class ZQReplayViewController {
public:
    virtual ~ZQReplayViewController() = default;
    virtual QWidget* widget() = 0;
};

// Makes a replay window.
using ZQReplayViewControllerFactory = std::function<ZQReplayViewController*()>;
