#include "ZQMPassThrough.h"

#include "ZQMHitTestable.h"
#include "ZQMPointerWatch.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

QCursor ZQMHitTestable::cursorAt(const QPointF& point) const {
    Q_UNUSED(point);
    const auto* view = dynamic_cast<const QWidget*>(this);
    return view ? view->cursor() : QCursor();
}

namespace ZQMPassThrough {

namespace {

QPointF toLocal(const QWidget* view, const QPointF& point) {
    return point - QPointF(view->pos());
}

// The deepest shown widget of `view` under a point in its own coordinates,
// `view` itself when none of its subviews is there.
QWidget* deepestAt(const QWidget* view, const QPointF& local) {
    if (!QRectF(view->rect()).contains(local))
        return nullptr;
    QWidget* child = view->childAt(local.toPoint());
    return child ? child : const_cast<QWidget*>(view);
}

const ZQMHitTestable* hitTestable(const QWidget* view) {
    return dynamic_cast<const ZQMHitTestable*>(view);
}

// The view that would take a press at the point: the hit-testable sibling's
// own choice, or for any other view a shown button under the point.
QWidget* takerIn(const QWidget* sibling, const QPointF& point) {
    if (const ZQMHitTestable* testable = hitTestable(sibling))
        return testable->hitTest(point);
    return visibleButtonAt(sibling, point);
}

// Hands on one press and the rest of its sequence.
class Forwarder : public QObject {
public:
    explicit Forwarder(QWidget* view)
        : QObject(view)
        , m_view(view) {
        view->installEventFilter(this);
        new ZQMPointerWatch(view, [this](const std::optional<QPointF>& point, Qt::MouseButtons buttons) {
            if (point && buttons == Qt::NoButton)
                showCursorBeneath(*point);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_view)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return press(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return follow(static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool press(QMouseEvent* event) {
        m_target = nullptr;
        m_declined = false;
        const QPointF point = m_view->mapToParent(event->position());
        QWidget* taker = hitTestable(m_view)->hitTest(point);
        if (taker == m_view)
            return false;
        if (taker) {
            // One of the view's own buttons, disabled: the press ends there.
            event->accept();
            return true;
        }
        QWidget* target = takerBeneath(m_view, point);
        if (!target) {
            // Declined and taken by nothing beneath: the view never hears of
            // the press, which goes on to its parent as if it were not there.
            m_declined = true;
            event->ignore();
            return true;
        }
        m_target = target;
        send(event, point);
        return true;
    }

    bool follow(QMouseEvent* event) {
        const bool ends = event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton;
        if (m_declined && (ends || event->buttons() != Qt::NoButton)) {
            m_declined = !ends;
            event->ignore();
            return true;
        }
        m_declined = false;
        if (!m_target)
            return false;
        send(event, m_view->mapToParent(event->position()));
        if (ends)
            m_target = nullptr;
        return true;
    }

    void send(QMouseEvent* event, const QPointF& point) {
        QWidget* target = m_target;
        const QPointF local = target->mapFrom(m_view->parentWidget(), point);
        QMouseEvent forwarded(event->type(), local, event->scenePosition(), event->globalPosition(),
                              event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
        forwarded.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(target, &forwarded);
        event->accept();
    }

    void showCursorBeneath(const QPointF& point) {
        if (!m_view->isVisible() || !QRectF(m_view->geometry()).contains(point))
            return;
        if (hitTestable(m_view)->hitTest(point))
            return;
        QWidget* beneath = takerBeneath(m_view, point);
        if (!beneath) {
            m_view->unsetCursor();
            return;
        }
        const ZQMHitTestable* testable = hitTestable(beneath);
        m_view->setCursor(testable ? testable->cursorAt(point) : beneath->cursor());
    }

    QWidget* m_view;
    QPointer<QWidget> m_target;
    // The press under way was declined: its moves and release are not the view's.
    bool m_declined = false;
};

} // namespace

QWidget* visibleButtonAt(const QWidget* view, const QPointF& point) {
    if (!view || view->isHidden())
        return nullptr;
    QWidget* deepest = deepestAt(view, toLocal(view, point));
    return qobject_cast<QAbstractButton*>(deepest);
}

QWidget* takerBeneath(const QWidget* view, const QPointF& point) {
    const QWidget* parent = view ? view->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    const QObjectList& siblings = parent->children();
    const qsizetype at = siblings.indexOf(const_cast<QWidget*>(view));
    // Children are listed bottom first.
    for (qsizetype i = at - 1; i >= 0; --i) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
        if (!sibling || sibling->isWindow() || sibling->isHidden() ||
            sibling->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        if (QWidget* taker = takerIn(sibling, point))
            return taker;
    }
    return nullptr;
}

void install(QWidget* view) {
    Q_ASSERT(hitTestable(view));
    if (view && hitTestable(view))
        new Forwarder(view);
}

} // namespace ZQMPassThrough
