#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

// Follows the pointer over the window of a view, whichever widget lies under
// it. Qt tells pointer moves only to the widget under the pointer, while a tile
// view that other views cover must still know when the pointer crosses its own
// frame. Reports come before the widget under the pointer hears of the move.
class ZQMPointerWatch : public QObject {
    Q_OBJECT

public:
    // `moved` gets the pointer's position in the coordinates of the view's
    // parent (of the view itself for a view without parent) at every move and
    // every button's release within the view's window, and no position when
    // the pointer leaves that window; with the buttons held after the event.
    // The watch belongs to the view.
    using Moved = std::function<void(const std::optional<QPointF>& point, Qt::MouseButtons buttons)>;
    ZQMPointerWatch(QWidget* view, Moved moved);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    Moved m_moved;
};
