#include "ZQPanelText.h"

#include <QLabel>

namespace PanelText {

void setColor(QLabel* label, const QColor& color) {
    // A label inside a list draws with the text role rather than the window text role.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QColor color(const QLabel* label) {
    return label->palette().color(label->foregroundRole());
}

} // namespace PanelText
