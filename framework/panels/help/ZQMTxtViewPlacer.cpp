/*
 * Gives the shared limited-length text view a fixed prompt and a looser placeholder style.
 */
#include "ZQMTxtViewPlacer.h"

#include "ZQMHelpPalette.h"

ZQMTxtViewPlacer::ZQMTxtViewPlacer(QWidget* parent)
    : ZQNTextView(QStringLiteral("请输入备注内容"), MaxLength, parent) {
    setPlaceholderStyle(QPointF(2, 2), 16, ZQMHelpPalette::GreyText);
}
