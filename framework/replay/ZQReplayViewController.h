#pragma once

#include <QUrl>
#include <functional>

class QWidget;

// What the top web container needs of the lesson replay window: a view to lay
// over its page, and word when the user leaves it. The replay itself (its
// players and page events) lives with it.
class ZQReplayViewController {
public:
    using DismissBlock = std::function<void()>;

    virtual ~ZQReplayViewController() = default;
    virtual QWidget* widget() = 0;
    // Run once when the user leaves the replay.
    virtual void setDismissBlock(DismissBlock block) = 0;
};

// Makes a replay window for the replay page at the address.
using ZQReplayViewControllerFactory = std::function<ZQReplayViewController*(const QUrl& pageUrl)>;
