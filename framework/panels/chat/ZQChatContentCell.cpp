/*
 * Lays out one message as a name above a bubble, mirrored to the right for the user's own.
 * configModel picks side, colours and picture from the writer's id, then layoutParts sizes the
 * bubble around the wrapped text. A resize repeats just the layout, using the side remembered from
 * the last model.
 */
#include "ZQChatContentCell.h"

#include "ZQChatContentModel.h"
#include "panels/ZQPanelText.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQWrapLabel.h"

#include <QLabel>
#include <QPainter>
#include <QtMath>
#include <qdrawutil.h>

namespace {

constexpr int SideInset = 14;
constexpr int BubbleGap = 6;
constexpr int TextInsetX = 10;
constexpr int TextInsetY = 8;
// The bubble picture's corners keep their size; its edges and middle stretch.
constexpr QMargins BubbleCorners{8, 8, 8, 8};

class BubbleView : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's painting, which would draw the pixmap at its own size instead of fitting
    // it to the bubble.
    void paintEvent(QPaintEvent* event) override {
        Q_UNUSED(event)
        const QPixmap image = pixmap();
        if (image.isNull())
            return;
        QPainter painter(this);
        qDrawBorderPixmap(&painter, rect(), BubbleCorners, image);
    }
};

} // namespace

ZQChatContentCell::ZQChatContentCell(const QString& identifier, QWidget* parent)
    : ZQChatBaseCell(identifier, parent)
    , m_nameLabel(Math::labelWithString(QString(), this))
    , m_bubbleView(new BubbleView(this))
    , m_textLabel(new ZQWrapLabel(m_bubbleView)) {
    Math::zq_setFontSize(m_nameLabel, 12);
    PanelText::setColor(m_nameLabel, Qt::white);
    // The same size the model measures with; a different one would make row height and text
    // disagree.
    m_textLabel->setFont(ZQFont::system(ZQChatContentModel::TextFontSize));
}

void ZQChatContentCell::configModel(const ZQChatModelProtocol& model, quint64 ownUserId) {
    // A model of another type leaves the cell as it was.
    const auto* message = dynamic_cast<const ZQChatContentModel*>(&model);
    if (!message)
        return;
    // The sign is checked before the cast: -1 would otherwise turn into the largest unsigned id.
    m_own = message->userId >= 0 && quint64(message->userId) == ownUserId;
    PanelText::setColor(m_textLabel, m_own ? Qt::white : Qt::black);
    m_bubbleView->setPixmap(Math::imageByName(
        m_own ? QStringLiteral("chat_own_bk") : QStringLiteral("chat_other_bk"), ZQBundle::framework()));
    m_textLabel->setText(message->content);
    m_nameLabel->setText(message->userName);
    // A recycled cell may keep its size and get no resize event, so new text is laid out here.
    layoutParts();
}

void ZQChatContentCell::layoutParts() {
    const int nameWidth = qMin(m_nameLabel->sizeHint().width(), qMax(0, width() - 2 * SideInset));
    const int nameHeight = m_nameLabel->sizeHint().height();
    m_nameLabel->setGeometry(m_own ? width() - SideInset - nameWidth : SideInset, 0, nameWidth, nameHeight);

    // Rounded up so that a fraction of a pixel does not force an extra line: 120.4 gives 121 and a
    // bubble 141 wide.
    const int oneLine = qCeil(m_textLabel->textSize(TextWrapWidth).width());
    // Empty text still gets a width of 1.
    const int textWidth = qMax(1, qMin(oneLine, TextWrapWidth));
    const int textHeight = m_textLabel->heightForWidth(textWidth);
    const QSize bubble(textWidth + 2 * TextInsetX, textHeight + 2 * TextInsetY);
    m_bubbleView->setGeometry(m_own ? width() - SideInset - bubble.width() : SideInset,
                              nameHeight + BubbleGap, bubble.width(), bubble.height());
    // Relative to the bubble, which is the label's parent.
    m_textLabel->setGeometry(TextInsetX, TextInsetY, textWidth, textHeight);
}

void ZQChatContentCell::resizeEvent(QResizeEvent* event) {
    ZQChatBaseCell::resizeEvent(event);
    layoutParts();
}
