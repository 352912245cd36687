#include "TextFit.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QRectF>
#include <QWidget>

namespace TestSupport {

namespace {

QString nameOf(const QWidget* widget) {
    const QString kind = QString::fromLatin1(widget->metaObject()->className());
    return widget->objectName().isEmpty() ? kind : kind + QLatin1Char('#') + widget->objectName();
}

// A half pixel of slack: geometry is whole pixels, text metrics are not.
constexpr qreal slack = 0.5;

void checkText(const QWidget* widget, const QString& text, const QRectF& box, bool wraps,
               QStringList& problems) {
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(widget->font());
    QSizeF needed;
    if (wraps) {
        needed = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), Qt::TextWordWrap, text).size();
        needed.setWidth(0);
    } else {
        qreal width = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            width = qMax(width, metrics.horizontalAdvance(line));
        const qreal lines = text.count(QLatin1Char('\n'));
        needed = QSizeF(width, metrics.tightBoundingRect(text).height() + lines * metrics.lineSpacing());
    }
    if (needed.width() > box.width() + slack || needed.height() > box.height() + slack)
        problems << QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6")
                        .arg(nameOf(widget), text)
                        .arg(needed.width(), 0, 'f', 1)
                        .arg(needed.height(), 0, 'f', 1)
                        .arg(box.width(), 0, 'f', 1)
                        .arg(box.height(), 0, 'f', 1);
}

void checkInsideAncestors(const QWidget* widget, const QWidget* root, QStringList& problems) {
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRect mapped(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
        if (!ancestor->rect().contains(mapped))
            problems << QStringLiteral("%1 at (%2, %3, %4 x %5) lies outside %6 (%7 x %8)")
                            .arg(nameOf(widget))
                            .arg(mapped.x())
                            .arg(mapped.y())
                            .arg(mapped.width())
                            .arg(mapped.height())
                            .arg(nameOf(ancestor))
                            .arg(ancestor->width())
                            .arg(ancestor->height());
        if (ancestor == root)
            break;
    }
}

void check(const QWidget* widget, const QWidget* root, QStringList& problems) {
    if (widget != root && !widget->isVisibleTo(root))
        return;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->text().isEmpty()) {
            const int indent = qMax(0, label->indent());
            checkText(label, label->text(), QRectF(label->contentsRect()).adjusted(indent, 0, 0, 0),
                      label->wordWrap(), problems);
            checkInsideAncestors(label, root, problems);
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->text().isEmpty()) {
            QRectF box(button->rect());
            if (!button->icon().isNull())
                box.setWidth(box.width() - button->iconSize().width());
            checkText(button, button->text(), box, false, problems);
            checkInsideAncestors(button, root, problems);
        }
    }
    for (const QObject* child : widget->children())
        if (const auto* childWidget = qobject_cast<const QWidget*>(child);
            childWidget && !childWidget->isWindow())
            check(childWidget, root, problems);
}

} // namespace

QStringList textFitProblems(const QWidget* root) {
    QStringList problems;
    if (root)
        check(root, root, problems);
    return problems;
}

} // namespace TestSupport
