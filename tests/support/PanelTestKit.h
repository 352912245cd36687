#pragma once

#include "session/ZQRoleSource.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWidget>

// Helpers for tests of the classroom panels.
namespace PanelTestKit {

// A role the test sets.
class Role : public ZQRoleSource {
public:
    explicit Role(bool teacher = true)
        : teacher(teacher) {}
    bool isTeacher() const override { return teacher; }
    bool teacher;
};

// The pointer comes over the widget, or leaves it.
inline void enter(QWidget* widget, QPointF at = QPointF(2, 2)) {
    QEnterEvent event(at, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
}
inline void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace PanelTestKit
