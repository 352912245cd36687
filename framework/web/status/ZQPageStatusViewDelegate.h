#pragma once

#include <QtGlobal>

class QWidget;
class ZQMacPageStatusView;

// What the page status overlay asks of its delegate; every operation is
// optional.
class ZQPageStatusViewDelegate {
public:
    virtual ~ZQPageStatusViewDelegate() = default;

    // The delegate's view for a status; none lets the overlay use its own.
    // The overlay takes the view in among its subviews.
    virtual QWidget* viewForStatus(qint64 status) {
        Q_UNUSED(status)
        return nullptr;
    }
    // Before and after the overlay changes to a new status.
    virtual void zqPageStatusViewWillShowStatus(ZQMacPageStatusView* view, qint64 status) {
        Q_UNUSED(view)
        Q_UNUSED(status)
    }
    virtual void zqPageStatusViewDidShowStatus(ZQMacPageStatusView* view, qint64 status) {
        Q_UNUSED(view)
        Q_UNUSED(status)
    }
};
