/*
 * Keeps the same card widgets twice: by id, to find and recount them, and in a list whose index is
 * the slot number. Cards come in through addCardViewWithCardId and take their place from the
 * layout tool, but only once layoutForRect has run; those added earlier wait without a size until
 * then. A resize moves nothing by itself, so layoutForRect must run again for new bounds.
 */
#include "ZQNCardContainerView.h"

#include "ZQNStarCardView.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr qreal PlaceholderWidth = 140;
constexpr qreal PlaceholderHeight = 88;

} // namespace

ZQNCardContainerView::ZQNCardContainerView(QWidget* parent)
    : QWidget(parent)
    , m_dicCards({
          {QStringLiteral("1"), QStringLiteral("帮助同学")},
          {QStringLiteral("2"), QStringLiteral("积极发言")},
          {QStringLiteral("3"), QStringLiteral("配合老师")},
          {QStringLiteral("4"), QStringLiteral("有创意")},
          {QStringLiteral("5"), QStringLiteral("成就达成")},
          {QStringLiteral("6"), QStringLiteral("离开座位")},
          {QStringLiteral("7"), QStringLiteral("扰乱课堂")},
          {QStringLiteral("9"), QStringLiteral("按时出勤")},
      })
    , m_placeHolderView(new QLabel(this)) {
    setProperty("flipped", true);
    m_cardViews.reserve(ZQNCardLayoutTool::SlotCount);
    m_cardArray.reserve(ZQNCardLayoutTool::SlotCount);
    m_placeHolderView->setScaledContents(true);
    m_placeHolderView->setPixmap(Math::imageByName(QStringLiteral("nocard_icon"), ZQBundle::framework()));
}

void ZQNCardContainerView::layoutForRect() {
    m_haveLayout = true;
    m_layoutTool.layoutForRect(rect());
    for (qsizetype i = 0; i < m_cardArray.size(); ++i)
        placeCard(m_cardArray.at(i), i);
    // The placeholder scales with the cards: at a width of 426 the ratio is 2, so it measures 280
    // × 176 and is centred.
    const qreal ratio = m_layoutTool.radioW();
    const qreal width = PlaceholderWidth * ratio;
    const qreal height = PlaceholderHeight * ratio;
    m_placeHolderView->setGeometry(
        QRectF((this->width() - width) / 2, (this->height() - height) / 2, width, height).toRect());
}

void ZQNCardContainerView::creatCardWithCardIds(const QList<ZQNCardModel>& cards) {
    for (const ZQNCardModel& card : cards)
        addCardViewWithCardId(QString::number(card.cardId), card.cardNumber);
}

void ZQNCardContainerView::addCardViewWithCardId(const QString& cardId, qint64 cardNumber) {
    // isHidden reads the label's own flag; isVisible would also be false under a hidden parent,
    // and the hide would be skipped.
    if (!m_placeHolderView->isHidden())
        m_placeHolderView->hide();
    if (ZQNStarCardView* card = m_cardViews.value(cardId)) {
        card->refreshCardNumber(cardNumber);
        return;
    }
    auto* card = new ZQNStarCardView(cardId, m_dicCards.value(cardId), this);
    // Without a size the card shows nothing until placeCard finds it a slot. The explicit show is
    // needed because a child added to a visible parent starts hidden.
    card->setGeometry(QRect());
    card->show();
    m_cardViews.insert(cardId, card);
    card->refreshCardNumber(cardNumber);
    m_cardArray.append(card);
    if (m_haveLayout)
        placeCard(card, m_cardArray.size() - 1);
}

void ZQNCardContainerView::placeCard(ZQNStarCardView* card, qsizetype index) {
    const QRectF slot = m_layoutTool.cardFrameAtIndex(index);
    // Index 8 and above give the zero rectangle, so a ninth card keeps its empty geometry.
    if (slot.width() <= 0)
        return;
    card->setGeometry(slot.toRect());
    card->configLayout();
}

void ZQNCardContainerView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    QColor background = ZQColor::colorWithRGB(69, 79, 90);
    background.setAlphaF(0.5);
    painter.fillRect(rect(), background);
}
