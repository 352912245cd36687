#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QWidget>

namespace TestSupport {

// Saves what the widget draws as "<name>.png" in the "grabs" folder beside the
// test program, for a person to look at; drawn at a device pixel ratio other
// than 1 the name ends in "@<ratio>x" ("topbar@2x.png"). Returns the file's
// path.
inline QString saveGrab(QWidget* widget, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/grabs");
    QDir().mkpath(folder);
    const qreal ratio = widget->devicePixelRatioF();
    const QString suffix = qFuzzyCompare(ratio, 1.0) ? QString() : QStringLiteral("@%1x").arg(ratio);
    const QString path = folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png");
    // Written whole or not at all: another program running the same tests
    // from this folder may be reading the picture meanwhile.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && widget->grab().save(&file, "PNG"))
        file.commit();
    return path;
}

} // namespace TestSupport
