#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QWidget;

// What the web container needs of the native classroom window: made for a
// classroom page, shown once, and calling back when the user leaves the class.
class ZQMathViewController {
public:
    using DismissBlock = std::function<void(const QString& classroomId)>;
    using DownloadBlock = std::function<void(bool)>;

    virtual ~ZQMathViewController() = default;

    virtual QString rootUrl() const = 0;
    // The "classroom_id" of the page.
    virtual QString classroomId() const = 0;
    virtual void setZqContentSize(const QSize& size) = 0;
    // Called once when the user leaves the class, after the window has gone.
    virtual void setDismissBlock(DismissBlock block) = 0;
    virtual void setDownloadBlock(DownloadBlock block) = 0;
    // Never allows a plain close: the window leaves the class itself, at once
    // or after asking the user, and answers false.
    virtual bool isCloseAllowed() { return false; }
    virtual void userExit() = 0;
    virtual void addHttpServerScript(bool add) = 0;
    virtual QWidget* widget() = 0;
};

// Makes the classroom window for a classroom page.
using ZQMathViewControllerFactory = std::function<ZQMathViewController*(const QString& rootUrl)>;
