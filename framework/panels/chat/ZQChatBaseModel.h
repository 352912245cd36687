/*
 * Supplies defaults for a chat row. Cell and identifier share baseCellId, so a subclass with
 * another cell must override both together, plus the height.
 */
#pragma once

#include "ZQChatModelProtocol.h"
#include "model/ZQBaseObject.h"

// The plainest row: 10 high, an empty cell.
class ZQChatBaseModel : public ZQBaseObject, public ZQChatModelProtocol {
    Q_GADGET
    ZQ_MODEL
public:
    static QString baseCellId() { return QStringLiteral("baseCellId"); }

    ZQChatBaseCell* makeTableCellView() const override;
    QString cellIdnString() const override { return baseCellId(); }
    qreal cellHeight() const override { return 10; }
};
