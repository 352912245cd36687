#pragma once

#include "classroom-window/tiles/ZQMTileProtocols.h"
#include "classroom-window/tiles/container/ZQVideoContainerProtocol.h"
#include "ui/ZQControlHelpers.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

// Helpers for tests of the tile views.
namespace TileTestKit {

// Whether a pixmap shows the bundle's image of that name.
inline bool shows(const QPixmap& shown, const QString& name) {
    const QImage expected = Math::imageByName(name, ZQBundle::framework()).toImage();
    return !expected.isNull() && shown.toImage() == expected;
}

// Keeps the command codes it is sent.
class CommandRecorder : public QObject, public ZQMCommandDelegate {
public:
    void commandExcutedWith(qint64 code) override { codes.append(code); }
    QList<qint64> codes;
};

// A tap delegate whose answers the test sets; it notes every report by name.
class TapDelegate : public QObject, public ZQMathVideoViewTapDelegate {
public:
    bool shouldResponds() override { return responds; }
    void willSendToBack() override { calls << QStringLiteral("willSendToBack"); }
    bool shouldRespondsDoubleClick() override { return respondsDoubleClick; }
    void cursorMoveInVideoView() override { calls << QStringLiteral("cursorMoveInVideoView"); }
    void cursorOutOfVideoView() override { calls << QStringLiteral("cursorOutOfVideoView"); }
    void videoViewMove() override { calls << QStringLiteral("videoViewMove"); }
    void videoViewMoveEnd() override { calls << QStringLiteral("videoViewMoveEnd"); }
    void videoViewDouleClick() override { calls << QStringLiteral("videoViewDouleClick"); }
    bool shouldDrag() override { return drag; }
    bool isOnStageProhibit() override { return prohibited; }
    void showAlertIfNeed() override { calls << QStringLiteral("showAlertIfNeed"); }

    bool responds = true;
    bool respondsDoubleClick = true;
    bool drag = true;
    bool prohibited = false;
    QStringList calls;
};

// A video delegate whose answers the test sets; it notes every report with
// its point.
class VideoDelegate : public QObject, public ZQMathVideoViewDelegate {
public:
    struct Report {
        QString name;
        QPointF point;
    };

    bool shouldVideoViewScale() override { return scale; }
    bool shouldVideoViewMove() override { return move; }
    QRectF getPPTFrame() override { return area; }
    void touchesBeganPoint(QWidget*, const QPointF& point) override { note("began", point); }
    void touchesMovePoint(QWidget*, const QPointF& point) override { note("move", point); }
    void touchesEndPoint(QWidget*, const QPointF& point) override { note("end", point); }
    void scaleBeginPoint(QWidget*, const QPointF& point) override { note("scaleBegin", point); }
    void scaleEndPoint(QWidget*, const QPointF& point) override { note("scaleEnd", point); }
    void doubleClickPoint(QWidget*, const QPointF& point) override { note("doubleClick", point); }
    void showAlertWithTips(const QString&, const QStringList&) override { note("alert", QPointF()); }

    QStringList names() const {
        QStringList list;
        for (const Report& report : reports)
            list << report.name;
        return list;
    }

    bool scale = false;
    bool move = true;
    QRectF area = QRectF(0, 0, 1180, 885);
    QList<Report> reports;

private:
    void note(const char* name, const QPointF& point) { reports.append({QLatin1String(name), point}); }
};

// Sends a mouse event to a widget at a point given in its parent's
// coordinates, in fractions of a pixel, as the window would pass it on.
// The left button is held from the press to the release.
inline void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& inParent) {
    const QPointF local = inParent - QPointF(widget->pos());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapTo(widget->window(), local), widget->mapToGlobal(local), button,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace TileTestKit
