#include "ZQNSelCardItem.h"

#include "panels/ZQPanelText.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int StarSize = 20;
constexpr int StarBottom = 24;
constexpr int NameGap = 10;
constexpr int PointFontSize = 14;
constexpr int NameFontSize = 16;

} // namespace

ZQNSelCardItem::ZQNSelCardItem(QWidget* parent)
    : QWidget(parent)
    , m_cardImgView(new QLabel(this))
    , m_cardNameLabel(Math::labelWithString(QString(), this))
    , m_cardPointLabel(Math::labelWithString(QString(), this))
    , m_starView(new QLabel(this)) {
    setProperty("flipped", true);
    m_cardImgView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_starView->setScaledContents(true);
    m_starView->setPixmap(Math::imageByName(QStringLiteral("starcard_icon"), ZQBundle::framework()));
    Math::zq_setFontSize(m_cardPointLabel, PointFontSize);
    PanelText::setColor(m_cardPointLabel, ZQColor::colorWithRGB(255, 221, 0));
    Math::zq_setFontSize(m_cardNameLabel, NameFontSize);
    PanelText::setColor(m_cardNameLabel, Qt::white);
    m_cardNameLabel->setAlignment(Qt::AlignCenter);
    for (QLabel* part : {m_cardImgView, m_cardNameLabel, m_cardPointLabel, m_starView})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQNSelCardItem::setCardImg(const QPixmap& image) {
    m_cardImg = image;
    layoutImage(m_imageSize);
}

void ZQNSelCardItem::setCardName(const QString& name) {
    m_cardName = name;
    m_cardNameLabel->setText(name);
    layoutParts();
}

void ZQNSelCardItem::setCardPoint(qint64 point) {
    m_cardPoint = point;
    m_cardPointLabel->setText(point > 0 ? QStringLiteral("+%1").arg(point) : QString::number(point));
    layoutParts();
}

void ZQNSelCardItem::setCardFrame(const QRectF& frame) {
    m_cardFrame = frame;
    setGeometry(frame.toRect());
}

void ZQNSelCardItem::layoutImage(QSize size) {
    m_imageSize = size;
    m_cardImgView->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
    m_cardImgView->setPixmap(m_cardImg.isNull()
                                 ? QPixmap()
                                 : m_cardImg.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ZQNSelCardItem::layoutParts() {
    const int centre = width() / 2;
    const int starTop = height() - StarBottom - StarSize;
    m_starView->setGeometry(centre - StarSize, starTop, StarSize, StarSize);
    m_cardPointLabel->adjustSize();
    m_cardPointLabel->move(centre, starTop + (StarSize - m_cardPointLabel->height()) / 2);
    m_cardNameLabel->adjustSize();
    m_cardNameLabel->move(centre - m_cardNameLabel->width() / 2,
                          starTop - NameGap - m_cardNameLabel->height());
}

void ZQNSelCardItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutImage(m_imageSize);
    layoutParts();
}

void ZQNSelCardItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}

void ZQNSelCardItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (isActiveWindow())
        layoutImage(HoverImageSize);
}

void ZQNSelCardItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (isActiveWindow())
        layoutImage(ImageSize);
}
