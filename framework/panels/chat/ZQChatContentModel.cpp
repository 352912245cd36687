#include "ZQChatContentModel.h"

#include "ZQChatContentCell.h"
#include "ui/ZQStringHelpers.h"

#include <QApplication>

qreal ZQChatContentModel::cellHeight() const {
    QFont font = QApplication::font();
    font.setPointSizeF(TextFontSize);
    return Size::zq_heightWithFont(content, font, TextWidth) + 27 + 5 + 16;
}

ZQChatBaseCell* ZQChatContentModel::makeTableCellView() const {
    return new ZQChatContentCell(cellId());
}
