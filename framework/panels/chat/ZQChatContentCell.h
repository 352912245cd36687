#pragma once

#include "ZQChatBaseCell.h"

class QLabel;
class ZQWrapLabel;

// A message row: the writer's name above a bubble with the text, on the right
// in the own bubble with white text for the user's own messages, on the left
// in the other bubble with black text for everybody else's.
class ZQChatContentCell : public ZQChatBaseCell {
    Q_OBJECT
public:
    // Lines break at word boundaries, and inside a word wider than this.
    static constexpr int TextWrapWidth = 350;

    explicit ZQChatContentCell(const QString& identifier, QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* bubbleView() const { return m_bubbleView; }
    ZQWrapLabel* textLabel() const { return m_textLabel; }
    bool isOwnMessage() const { return m_own; }

    void configModel(const ZQChatModelProtocol& model, quint64 ownUserId) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    bool m_own = false;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_bubbleView = nullptr;
    ZQWrapLabel* m_textLabel = nullptr;
};
