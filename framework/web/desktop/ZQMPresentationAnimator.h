#pragma once

class QWidget;

// The slide of a view presented over another: it comes in from below the
// presenting view's bounds, shifted by their width, and goes out the same
// way. One animator per presentation; the animation's length and curve are
// the toolkit's defaults.
class ZQMPresentationAnimator {
public:
    // Makes the presented view a child of the presenting one and slides it
    // in; nothing while the presenting view's window is not shown.
    void animatePresentationOfViewController(QWidget* presented, QWidget* presenting);
    // Slides the presented view out, then takes it away for good.
    void animateDismissalOfViewController(QWidget* presented, QWidget* presenting);
};
