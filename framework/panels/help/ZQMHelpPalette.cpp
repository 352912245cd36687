/*
 * Styles widgets through their palettes and builds the form's section headings.
 */
#include "ZQMHelpPalette.h"

#include "ui/ZQControlHelpers.h"

namespace ZQMHelpPalette {

QLabel* sectionTitle(const QString& text, const QRect& frame, QWidget* parent) {
    QLabel* label = Math::labelWithString(text, parent);
    Math::zq_setFontSize(label, 18);
    setTextColour(label, Qt::white);
    label->setGeometry(frame);
    return label;
}

void setTextColour(QWidget* view, const QColor& colour) {
    QPalette palette = view->palette();
    // Labels draw with WindowText and text editors with Text; setting both lets one call serve
    // either.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    view->setPalette(palette);
}

void setBackground(QWidget* view, const QColor& colour) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    view->setPalette(palette);
    // Without this a plain child widget would not fill itself with its Window colour.
    view->setAutoFillBackground(true);
}

} // namespace ZQMHelpPalette
