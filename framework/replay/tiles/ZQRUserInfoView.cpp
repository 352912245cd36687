/*
 * Draws a tile's user strip: shadow, pen picture, name and, once configureStar has run, a star
 * counter. Changes of text, scale or size end in placeViews, which takes the rectangles from
 * ZQMStripRow and applies them. The scale follows the strip's width against the reference tile and
 * sets the font sizes as well.
 */
#include "ZQRUserInfoView.h"

#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMPassThrough.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/ZQMTileReference.h"
#include "classroom-window/tiles/strip/ZQMStripRow.h"
#include "ui/ZQControlHelpers.h"

#include <algorithm>

namespace {} // namespace

ZQRUserInfoView::ZQRUserInfoView(QWidget* parent)
    : QWidget(parent) {
    setProperty("flipped", true);
    m_imgShadow = new ZQMImageView(ZQMImageView::Scaling::Stretch, this);
    m_imgShadow->setImage(ZQBundle::frameworkImage("userinfo_shadow"));
    m_labName = new ZQMTileLabel(true, this);
    m_labName->setLabelString(QString(""));
    m_labName->setWholeFontSize(ZQMStripRow::LabelFont * radio());
    m_viewColor = new ZQMImageView(ZQMImageView::Scaling::Stretch, this);
    // The count exists from the start, hidden, so that stars that come
    // before the counter is shown are not lost.
    m_countLabel = new ZQMTileLabel(false, this);
    m_countLabel->hide();
    m_countLabel->setLabelString(QStringLiteral("0"));
    m_countLabel->setWholeFontSize(ZQMStripRow::LabelFont * radio());
    ZQMPassThrough::install(this);
    placeViews();
}

void ZQRUserInfoView::showName(const QString& name) {
    m_labName->setLabelString(name);
    placeViews();
}

void ZQRUserInfoView::showPen(const QPixmap& pen) {
    m_viewColor->setImage(pen);
}

void ZQRUserInfoView::configureStar() {
    if (m_starBox)
        return;
    m_starBox = new QWidget(this);
    m_imgStar = new ZQMImageView(ZQMImageView::Scaling::Fit, m_starBox);
    m_imgStar->setImage(ZQBundle::frameworkImage("star_icon"));
    // Qt hides a widget when it gets a new parent, so the label needs the show() that follows.
    m_countLabel->setParent(m_starBox);
    m_countLabel->show();
    m_starBox->show();
    placeViews();
}

void ZQRUserInfoView::starArrival(qint64 count) {
    m_countLabel->setLabelString(QString::number(count));
    placeViews();
}

QWidget* ZQRUserInfoView::hitTest(const QPointF&) const {
    return nullptr;
}

void ZQRUserInfoView::setRadio(qreal value) {
    // The scale never exceeds 1: 1.5 is stored as 1, while 0.5 stays.
    const qreal stored = std::min<qreal>(value, 1);
    if (stored == m_radio)
        return;
    m_radio = stored;
    relayoutViewBy(stored);
}

void ZQRUserInfoView::relayoutViewBy(qreal radio) {
    // Also turns away NaN. With a scale of 0, the fonts and m_layoutRadio keep their last positive
    // values.
    if (!(radio > 0))
        return;
    m_layoutRadio = radio;
    m_countLabel->setWholeFontSize(ZQMStripRow::LabelFont * radio);
    m_labName->setWholeFontSize(ZQMStripRow::LabelFont * radio);
    placeViews();
}

void ZQRUserInfoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setRadio(width() / ZQMTileReference::Width);
    // Needed although setRadio may already have placed the views: it returns early if the scale is
    // unchanged, as when only the height changes.
    placeViews();
}

void ZQRUserInfoView::placeViews() {
    const qreal w = width();
    const qreal h = height();
    const qreal r = m_layoutRadio;

    ZQMTileFrame::setFrame(m_imgShadow, QRectF(0, 0, w, h));
    const ZQMStripRow row = ZQMStripRow::layout(
        size(), r, m_starBox != nullptr, m_labName->intrinsicSize().height(), m_countLabel->intrinsicSize());
    ZQMTileFrame::setFrame(m_viewColor, row.pen);
    ZQMTileFrame::setFrame(m_labName, row.name);
    // The star's image is made together with its box, so without the box there is nothing more to
    // place.
    if (!m_starBox)
        return;
    ZQMTileFrame::setFrame(m_starBox, row.starBox);
    ZQMTileFrame::setFrame(m_imgStar, row.star);
    ZQMTileFrame::setFrame(m_countLabel, row.count);
}
