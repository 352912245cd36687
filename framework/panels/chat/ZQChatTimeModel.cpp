/*
 * Makes a new time cell under the model's base cell identifier.
 */
#include "ZQChatTimeModel.h"

#include "ZQChatTimeCell.h"

ZQChatBaseCell* ZQChatTimeModel::makeTableCellView() const {
    return new ZQChatTimeCell(baseCellId());
}
