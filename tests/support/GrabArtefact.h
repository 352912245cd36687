#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace TestSupport {

// Saves what the widget draws as "<name>.png" in the "grabs" folder beside the
// test program, for a person to look at; returns the file's path.
inline QString saveGrab(QWidget* widget, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/grabs");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace TestSupport
