#include "ZQMTxtViewPlacer.h"

namespace {

const QColor GreyText(187, 192, 206);

} // namespace

ZQMTxtViewPlacer::ZQMTxtViewPlacer(QWidget* parent)
    : ZQNTextView(QStringLiteral("请输入备注内容"), MaxLength, parent) {
    setPlaceholderStyle(QPointF(2, 2), 16, GreyText);
}
