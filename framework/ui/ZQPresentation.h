#pragma once

#include <QList>

class QWidget;

// A view controller presenting another one as a modal window: the presented
// widget becomes a child window of the host's window, laid over the host and
// blocking the host's window until it is dismissed. The presentation owns
// the presented widget; dismissing it closes and destroys it, and a host that
// goes away takes its presentations with it.
namespace Presentation {

void presentAsModalWindow(QWidget* host, QWidget* controller);

// What the host presents now, oldest first.
QList<QWidget*> presentedControllers(const QWidget* host);

// Closes a controller the host presents; anything else is left alone.
void dismissController(QWidget* host, QWidget* controller);

} // namespace Presentation
