/*
 * Shows one reward card as a picture, a count badge and a name. The constructor fixes the picture
 * and the badge colour from the card id; afterwards refreshCardNumber changes just the count.
 * Positions come from configLayout, which runs on a resize and after a new count, because the
 * badge grows with its digits.
 */
#include "ZQNStarCardView.h"

#include "panels/ZQPanelText.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr int ImageTop = 4;
constexpr int ImageRightInset = 4;
constexpr qreal ImageAspect = 1.25;
// Equal to ImageTop and ImageRightInset, so the badge ends exactly at the widget's top right
// corner and is not clipped.
constexpr int BadgeOverhang = 4;
constexpr int BadgeHeight = 20;
constexpr int BadgePadding = 6;
constexpr int StarNameGap = 5;

// The count on a round-ended patch of the badge colour.
class CountBadge : public QLabel {
public:
    CountBadge(const QColor& color, QWidget* parent)
        : QLabel(parent)
        , m_color(color) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before QLabel opens its own: a widget takes one
            // active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_color);
            // Half the height gives round ends, capped at 10 for a badge of the full 20.
            const qreal radius = qMin<qreal>(BadgeHeight / 2.0, height() / 2.0);
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_color;
};

} // namespace

QString ZQNStarCardView::imageNameForCardId(const QString& cardId) {
    static const QHash<QString, QString> images = {
        {QStringLiteral("1"), QStringLiteral("help_card_icon")},
        {QStringLiteral("2"), QStringLiteral("positive_s_card")},
        {QStringLiteral("3"), QStringLiteral("cooperation_card_icon")},
        {QStringLiteral("4"), QStringLiteral("creative_s_card")},
        {QStringLiteral("5"), QStringLiteral("honor_s_card")},
        {QStringLiteral("6"), QStringLiteral("left_card_icon")},
        {QStringLiteral("7"), QStringLiteral("disturbclass_s_card")},
        {QStringLiteral("9"), QStringLiteral("time_card_icon")},
    };
    // An id without an entry, such as "8", gives an empty name.
    return images.value(cardId);
}

bool ZQNStarCardView::isNeedsWorkCard(const QString& cardId) {
    return cardId == u"6" || cardId == u"7";
}

// The colour must be declared before the badge in the class, since the badge is built from it. The
// number kept for cardId() is parsed, while picture and colour compare the text: "06" becomes 6
// but gets no picture and a green badge.
ZQNStarCardView::ZQNStarCardView(const QString& cardId, const QString& cardName, QWidget* parent)
    : QWidget(parent)
    , m_cardId(cardId.toLongLong())
    , m_cardName(cardName)
    , m_badgeColor(isNeedsWorkCard(cardId) ? ZQColor::colorWithRGB(255, 67, 67)
                                           : ZQColor::colorWithRGB(27, 162, 97))
    , m_cardImgView(new QLabel(this))
    , m_cardNumLabel(new CountBadge(m_badgeColor, this))
    , m_cardNameLabel(Math::labelWithString(cardName, this)) {
    setProperty("flipped", true);

    // The picture stretches to its label, so its proportions are those configLayout gives.
    m_cardImgView->setScaledContents(true);
    m_cardImgView->setPixmap(Math::imageByName(imageNameForCardId(cardId), ZQBundle::framework()));

    m_cardNumLabel->setAlignment(Qt::AlignCenter);
    m_cardNumLabel->setAttribute(Qt::WA_TranslucentBackground, false);
    m_cardNumLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: white; border-radius: %2px; }")
            .arg(m_badgeColor.name())
            .arg(BadgeHeight / 2));

    PanelText::setColor(m_cardNameLabel, Qt::white);
    m_cardNameLabel->setAlignment(Qt::AlignCenter);
}

// The text goes in first because the layout measures it for the badge width.
void ZQNStarCardView::refreshCardNumber(qint64 number) {
    m_cardNumLabel->setText(QString::number(number));
    configLayout();
}

// At a width of 84 the picture is 80 by 100 from y 4, a one-digit badge sits at x 64, y 0, and the
// name is set in size 14 from y 109.
void ZQNStarCardView::configLayout() {
    const qreal imageWidth = qMax<qreal>(0, width() - ImageRightInset);
    const QRectF image(0, ImageTop, imageWidth, ImageAspect * imageWidth);
    m_cardImgView->setGeometry(image.toRect());

    // Never narrower than high, so a short count sits on a circle and a longer one on a pill.
    const int badgeWidth = qMax(
        BadgeHeight, m_cardNumLabel->fontMetrics().horizontalAdvance(m_cardNumLabel->text()) + BadgePadding);
    m_cardNumLabel->setGeometry(qRound(image.right() + BadgeOverhang) - badgeWidth,
                                qRound(image.top() - BadgeOverhang), badgeWidth, BadgeHeight);

    // Fonts come in whole pixels: the size is the nearest one.
    if (imageWidth > 0)
        m_cardNameLabel->setFont(ZQFont::system(imageWidth / 40 * 7));
    // Must follow the font change, as the centring below uses the resulting width.
    m_cardNameLabel->adjustSize();
    m_cardNameLabel->move(qRound(image.center().x() - m_cardNameLabel->width() / 2.0),
                          qRound(image.bottom() + StarNameGap));
}

void ZQNStarCardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    configLayout();
}
