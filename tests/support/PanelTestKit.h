#pragma once

#include "session/ZQRoleSource.h"

#include <QCoreApplication>
#include <QDir>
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

// Saves what the widget shows as "grabs/<name>.png" beside the test
// program, for a person to look at; answers the file's path.
inline QString saveShot(QWidget* widget, const QString& name) {
    QDir folder(QCoreApplication::applicationDirPath());
    folder.mkpath(QStringLiteral("grabs"));
    const QString path = folder.filePath(QStringLiteral("grabs/%1.png").arg(name));
    widget->grab().save(path);
    return path;
}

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
