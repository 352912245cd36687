/*
 * Keeps the identifier used for recycling; the base configModel leaves the cell empty.
 */
#include "ZQChatBaseCell.h"

ZQChatBaseCell::ZQChatBaseCell(const QString& identifier, QWidget* parent)
    : QWidget(parent)
    , m_identifier(identifier) {}

void ZQChatBaseCell::configModel(const ZQChatModelProtocol& model, quint64 ownUserId) {
    Q_UNUSED(model)
    Q_UNUSED(ownUserId)
}
