#pragma once

#include <QList>

class QWidget;

// A view controller presenting another one modally: the presented widget is
// laid over the host as a child of the host's window, above everything else
// in it, and follows the host's frame until it is dismissed; covering the host
// it takes the host's pointer input. It is a child view rather than a window
// of its own: where no compositor runs (X11 without one) a translucent window
// is drawn black, while a child view blends over the host. The presentation
// owns the presented widget; dismissing it closes and destroys it, and a host
// that goes away takes its presentations with it.
namespace Presentation {

void presentAsModalWindow(QWidget* host, QWidget* controller);

// What the host presents now, oldest first.
QList<QWidget*> presentedControllers(const QWidget* host);

// Closes a controller the host presents; anything else is left alone.
void dismissController(QWidget* host, QWidget* controller);

} // namespace Presentation
