/*
 * Measures a message row without needing a cell: wrapped text height plus 48, so 17 gives 65.
 */
#include "ZQChatContentModel.h"

#include "ZQChatContentCell.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

qreal ZQChatContentModel::cellHeight() const {
    return Size::zq_heightWithFont(content, ZQFont::system(TextFontSize), TextWidth) + 27 + 5 + 16;
}

ZQChatBaseCell* ZQChatContentModel::makeTableCellView() const {
    return new ZQChatContentCell(cellId());
}
