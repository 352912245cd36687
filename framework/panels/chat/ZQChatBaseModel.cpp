/*
 * Makes parentless cells tagged for reuse; the table view adopts them.
 */
#include "ZQChatBaseModel.h"

#include "ZQChatBaseCell.h"

ZQChatBaseCell* ZQChatBaseModel::makeTableCellView() const {
    return new ZQChatBaseCell(baseCellId());
}
