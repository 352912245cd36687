/*
 * Declares the chat cell that shows a time model's text in a single label, a child of the cell
 * that follows its size.
 */
#pragma once

#include "ZQChatBaseCell.h"

class QLabel;

// A time row: the time centred in grey.
class ZQChatTimeCell : public ZQChatBaseCell {
    Q_OBJECT
public:
    explicit ZQChatTimeCell(const QString& identifier, QWidget* parent = nullptr);

    QLabel* timeLabel() const { return m_timeLabel; }
    void configModel(const ZQChatModelProtocol& model, quint64 ownUserId) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_timeLabel = nullptr;
};
