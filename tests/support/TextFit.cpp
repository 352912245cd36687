#include "TextFit.h"

#include "ui/ZQLayerView.h"
#include "ui/ZQWrapLabel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QRectF>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

namespace TestSupport {

namespace {

QString nameOf(const QWidget* widget) {
    const QString kind = QString::fromLatin1(widget->metaObject()->className());
    return widget->objectName().isEmpty() ? kind : kind + QLatin1Char('#') + widget->objectName();
}

QString describe(const QRectF& rect) {
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x(), 0, 'f', 1)
        .arg(rect.y(), 0, 'f', 1)
        .arg(rect.width(), 0, 'f', 1)
        .arg(rect.height(), 0, 'f', 1);
}

// A pixel of slack: geometry is whole pixels, while the glyphs' boxes are
// rounded outwards to whole pixels at small sizes.
constexpr qreal slack = 1;

// How a widget lays its text out in its box.
struct TextStyle {
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QTextOption::WrapMode wrap = QTextOption::ManualWrap;
    // Lines stacked with their leading, from the top of the box, as
    // ZQWrappedText does; otherwise as QPainter::drawText does.
    bool leadingIncluded = false;
};

// The rectangle the glyphs of `text` cover when drawn in `box` the way the
// widget draws it: laid out line by line as QPainter::drawText (labels and
// buttons) or ZQWrappedText does, placed by the alignment, measured by the
// outlines of the glyphs of every font the text falls back on.
QRectF inkRect(const QString& text, const QFont& font, const QRectF& box, const TextStyle& style) {
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(style.wrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = style.leadingIncluded ? 0 : -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        if (style.leadingIncluded) {
            line.setLeadingIncluded(true);
        } else {
            height = qCeil(height + leading);
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    qreal top = box.top();
    if (!style.leadingIncluded) {
        if (style.alignment & Qt::AlignBottom)
            top += box.height() - height;
        else if (style.alignment & Qt::AlignVCenter)
            top += (box.height() - height) / 2;
    }
    QRectF ink;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        qreal left = box.left();
        if (style.alignment & Qt::AlignRight)
            left += box.width() - line.naturalTextWidth();
        else if (style.alignment & Qt::AlignHCenter)
            left += (box.width() - line.naturalTextWidth()) / 2;
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                const QRectF glyph = raw.boundingRect(glyphs.at(g));
                if (!glyph.isEmpty())
                    ink |= glyph.translated(positions.at(g) + QPointF(left, top));
            }
        }
    }
    return ink;
}

bool contains(const QRectF& outer, const QRectF& inner) {
    return outer.adjusted(-slack, -slack, slack, slack).contains(inner);
}

// The text's ink, in the widget's coordinates; empty when it draws nothing.
QRectF checkText(const QWidget* widget, const QString& text, const QRectF& box, const TextStyle& style,
                 QStringList& problems) {
    const QRectF ink = inkRect(text, widget->font(), box, style);
    if (!ink.isEmpty() && !contains(widget->rect(), ink))
        problems << QStringLiteral("%1 \"%2\" draws its text over %3, outside its %4 x %5")
                        .arg(nameOf(widget), text, describe(ink))
                        .arg(widget->width())
                        .arg(widget->height());
    return ink;
}

// Whether the view paints a face of its own (a filled background, a
// button), which is cut where the view reaches past its parent; a bare
// container shows nothing there.
bool drawsFace(const QWidget* view) {
    if (view->autoFillBackground() || qobject_cast<const QAbstractButton*>(view))
        return true;
    const auto* layer = qobject_cast<const ZQLayerView*>(view);
    return layer && layer->backgroundColor().isValid() && layer->backgroundColor().alpha() > 0;
}

const QAbstractScrollArea* scrollAreaOfViewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

// What the widget draws (`part`, in its coordinates) must lie inside each
// ancestor up to `root`, and so must every view between them that paints a
// face, such as a control holding its label. Inside a scroll area the
// document, and what it holds, may reach beyond the viewport, which clips
// them: there the text must lie within the viewport's width, and only its
// part in sight goes on to be checked against the ancestors further out.
void checkInsideAncestors(const QWidget* widget, QRectF part, const QWidget* root, QStringList& problems) {
    const auto report = [&](const QWidget* view, const QRectF& where, const QWidget* ancestor) {
        QString what = nameOf(view);
        if (view != widget)
            what += QStringLiteral(" (holding %1)").arg(nameOf(widget));
        problems << QStringLiteral("%1 at %2 lies outside %3 (%4 x %5)")
                        .arg(what, describe(where), nameOf(ancestor))
                        .arg(ancestor->width())
                        .arg(ancestor->height());
    };
    bool scrolled = false;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor && !scrolled;
         ancestor = ancestor->parentWidget())
        scrolled = scrollAreaOfViewport(ancestor) != nullptr;

    const QWidget* child = widget;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRectF mapped = part.translated(child->mapTo(ancestor, QPoint(0, 0)));
        if (scrollAreaOfViewport(ancestor)) {
            if (mapped.left() < -slack || mapped.right() > ancestor->width() + slack) {
                report(widget, mapped, ancestor);
                return;
            }
            part = mapped & QRectF(ancestor->rect());
            if (part.isEmpty())
                return;
            scrolled = false;
        } else if (child != widget && !scrolled && drawsFace(child) &&
                   !contains(ancestor->rect(), child->geometry())) {
            report(child, child->geometry(), ancestor);
            return;
        } else if (!scrolled && !contains(ancestor->rect(), mapped)) {
            report(widget, mapped, ancestor);
            return;
        } else {
            part = mapped;
        }
        child = ancestor;
        if (ancestor == root || ancestor->isWindow())
            return;
    }
}

void checkLabel(const QLabel* label, const QWidget* root, QStringList& problems) {
    if (label->text().isEmpty())
        return;
    TextStyle style;
    QRectF box = label->contentsRect();
    const int margin = label->margin();
    box.adjust(margin, margin, -margin, -margin);
    if (qobject_cast<const ZQWrapLabel*>(label)) {
        style.alignment = Qt::AlignLeft | Qt::AlignTop;
        style.wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
        style.leadingIncluded = true;
    } else {
        style.alignment = label->alignment();
        style.wrap = label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap;
        const int indent = label->indent();
        if (indent > 0) {
            if (style.alignment & Qt::AlignLeft)
                box.setLeft(box.left() + indent);
            else if (style.alignment & Qt::AlignRight)
                box.setRight(box.right() - indent);
            if (style.alignment & Qt::AlignTop)
                box.setTop(box.top() + indent);
            else if (style.alignment & Qt::AlignBottom)
                box.setBottom(box.bottom() - indent);
        }
    }
    // A label's box may reach past its parent where its line is taller than
    // its glyphs; what must stay inside is what it draws.
    const QRectF ink = checkText(label, label->text(), box, style, problems);
    if (!ink.isEmpty())
        checkInsideAncestors(label, ink & QRectF(label->rect()), root, problems);
}

void checkButton(const QAbstractButton* button, const QWidget* root, QStringList& problems) {
    if (button->text().isEmpty())
        return;
    QRectF box(button->rect());
    if (!button->icon().isNull())
        box.setLeft(box.left() + button->iconSize().width());
    TextStyle style;
    style.alignment = Qt::AlignCenter;
    checkText(button, button->text(), box, style, problems);
    // A button draws its whole face.
    checkInsideAncestors(button, button->rect(), root, problems);
}

void check(const QWidget* widget, const QWidget* root, QStringList& problems) {
    if (widget != root && !widget->isVisibleTo(root))
        return;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        checkLabel(label, root, problems);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        checkButton(button, root, problems);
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
