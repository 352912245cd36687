/*
 * The widget keeps a star picture and a number inside one container, which placeViews centres
 * again whenever the text or the size changes. Arrivals come in through the protocol methods,
 * which set the count, start the bounce, or do both. The bounce animates the picture's imageScale
 * property and leaves the layout alone.
 */
#include "ZQMStarView.h"

#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPropertyAnimation>
#include <cmath>

namespace {

constexpr qreal StarSide = 18;
constexpr qreal StarInset = 8;
constexpr qreal StarToCount = 2;
constexpr qreal CountFont = 13;
const QColor CountColour(255, 221, 0);

QFont countFont() {
    QFont font = ZQFont::system(CountFont, QFont::DemiBold);
    // PingFang SC is the macOS face; Noto Sans CJK stands in for it elsewhere.
    font.setFamilies({QStringLiteral("PingFang SC"), QStringLiteral("Noto Sans CJK SC")});
    return font;
}

} // namespace

ZQMStarView::ZQMStarView(QWidget* parent)
    : QWidget(parent) {
    m_container = new QWidget(this);
    m_imgStar = new ZQMImageView(ZQMImageView::Scaling::Fit, m_container);
    m_imgStar->setImage(Math::imageByName(QStringLiteral("star_icon"), ZQBundle::framework()));
    m_countLabel = Math::labelWithString(QString(), m_container);
    m_countLabel->setFont(countFont());
    QPalette palette = m_countLabel->palette();
    palette.setColor(QPalette::WindowText, CountColour);
    m_countLabel->setPalette(palette);
    // Comes last because it writes to the label and lays out the container, the star and the
    // label.
    setCount(0);
}

void ZQMStarView::starsArrival(qint64 count) {
    setCount(quint64(count));
}

void ZQMStarView::starAquired() {
    animationStar();
}

void ZQMStarView::starAquiredBy(qint64 count) {
    setCount(quint64(count));
    animationStar();
}

QRectF ZQMStarView::locationInView(const QWidget* view) const {
    const QRectF star = ZQMTileFrame::frame(m_imgStar);
    if (!view)
        return star;
    // Going through global coordinates lets the view be somewhere else in the widget tree, not
    // just an ancestor of the star.
    return QRectF(view->mapFromGlobal(m_container->mapToGlobal(star.topLeft())), star.size());
}

void ZQMStarView::setCount(quint64 count) {
    m_count = count;
    m_countLabel->setText(QString::number(qint64(count)));
    m_countLabel->setAlignment(count > 9 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
    // A longer number widens the container, so the star shifts too and the whole group has to be
    // placed again.
    placeViews();
}

void ZQMStarView::normalStar() {
    setCount(0);
}

void ZQMStarView::animationStar() {
    // Stopping also deletes the old animation, as it was started with DeleteWhenStopped; the
    // QPointer then turns null by itself.
    if (m_bounce)
        m_bounce->stop();
    // A bounce cut short leaves the star at an in-between scale, so it is put back to full size
    // first.
    m_imgStar->setImageScale(1.0);
    auto* bounce = new QPropertyAnimation(m_imgStar, "imageScale", this);
    bounce->setDuration(BounceMs);
    bounce->setLoopCount(1);
    // Evenly spaced key frames joined by straight lines.
    bounce->setKeyValueAt(0.0, 1.0);
    // With BounceMs at 500, the peak comes after about 167 ms and the dip after about 333 ms.
    bounce->setKeyValueAt(1.0 / 3.0, 1.5);
    bounce->setKeyValueAt(2.0 / 3.0, 0.8);
    bounce->setKeyValueAt(1.0, 1.0);
    m_bounce = bounce;
    bounce->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZQMStarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeViews();
}

void ZQMStarView::placeViews() {
    const QFontMetricsF metrics(m_countLabel->font());
    const QSizeF count(std::ceil(metrics.horizontalAdvance(m_countLabel->text())),
                       std::ceil(metrics.height()));
    // The container ends at the number's right edge, with no inset there. A number 8 wide gives 8
    // + 18 + 2 + 8 = 36, so in a view 100 wide the container starts at 32.
    const qreal containerWidth = StarInset + StarSide + StarToCount + count.width();
    const qreal containerHeight = StarInset + StarSide + StarInset;
    ZQMTileFrame::setFrame(m_container,
                           QRectF((width() - containerWidth) / 2, (height() - containerHeight) / 2,
                                  containerWidth, containerHeight));
    ZQMTileFrame::setFrame(m_imgStar, QRectF(StarInset, StarInset, StarSide, StarSide));
    ZQMTileFrame::setFrame(
        m_countLabel,
        QRectF(QPointF(containerWidth - count.width(), (containerHeight - count.height()) / 2), count));
}
