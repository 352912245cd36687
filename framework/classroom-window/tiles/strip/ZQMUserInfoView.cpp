/*
 * Draws a tile's user strip: shadow, name and pen, with an optional star counter and stage count.
 * The constructor creates every subview up front, and later calls only change text, images or
 * visibility. Changes that can alter a label's size end in placeViews, which measures the labels
 * and asks ZQMStripRow for the lower row. A resize first updates the scale and its fonts, then
 * places everything again.
 */
#include "ZQMUserInfoView.h"

#include "ZQMStripRow.h"

#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/ZQMTileReference.h"
#include "ui/ZQControlHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal ShadowBottom = 2;
constexpr QSizeF StageBackdrop(42, 43);
constexpr qreal StageFont = 15;

} // namespace

ZQMUserInfoView::ZQMUserInfoView(QWidget* parent)
    : QWidget(parent) {
    setProperty("flipped", true);
    // Stacking order, lowest first: shadow, stage-count backdrop, name, pen,
    // stage count, then the star counter.
    m_imgShadow = new ZQMImageView(ZQMImageView::Scaling::Stretch, this);
    m_imgShadow->setImage(ZQBundle::frameworkImage("userinfo_shadow"));
    m_starCountImgShadow = new ZQMImageView(ZQMImageView::Scaling::Stretch, this);
    m_starCountImgShadow->setImage(ZQBundle::frameworkImage("bg_stage"));
    m_starCountImgShadow->hide();
    m_labName = new ZQMTileLabel(true, this);
    m_labName->setWholeFontSize(ZQMStripRow::LabelFont * radio());
    m_viewColor = new ZQMImageView(ZQMImageView::Scaling::Stretch, this);
    m_labStageCount = new ZQMTileLabel(false, this);
    m_labStageCount->setLabelString(QStringLiteral("0"));
    // The stage count keeps the font size set here; relayoutViewBy rescales only the name and the
    // star count.
    m_labStageCount->setWholeFontSize(StageFont * radio());
    m_labStageCount->hide();

    // The holder carries the star and its count, so they are shown, raised and moved as one.
    m_starHolder = new QWidget(this);
    m_starHolder->hide();
    m_imgStar = new ZQMImageView(ZQMImageView::Scaling::Fit, m_starHolder);
    m_imgStar->setImage(ZQBundle::frameworkImage("star_icon"));
    m_countLabel = new ZQMTileLabel(false, m_starHolder);
    m_countLabel->setLabelString(QStringLiteral("0"));
    m_countLabel->setWholeFontSize(ZQMStripRow::LabelFont * radio());
    layoutControl();
}

void ZQMUserInfoView::showName(const QString& name) {
    m_labName->setLabelString(name);
    placeViews();
}

void ZQMUserInfoView::showPen(const QPixmap& pen) {
    m_viewColor->setImage(pen);
}

void ZQMUserInfoView::configureStar() {
    // The flag makes the layout end the name further left. In a strip 200 wide at r = 1 the name
    // runs from 39 to 125 instead of 190. Calling this again changes nothing.
    m_hasStarCounter = true;
    m_starHolder->raise();
    m_starHolder->show();
    placeViews();
}

void ZQMUserInfoView::starArrival(qint64 count) {
    m_countLabel->setLabelString(QString::number(count));
    // The box grows leftwards with the number: in that strip a count 7 wide puts its left edge at
    // 158, one 14 wide at 151.
    placeViews();
}

void ZQMUserInfoView::refreshStageCount(qint64 count) {
    m_labStageCount->setLabelString(QString::number(count));
    placeViews();
}

void ZQMUserInfoView::hideStageCount() {
    m_labStageCount->hide();
    m_starCountImgShadow->hide();
}

void ZQMUserInfoView::showStageCount() {
    m_labStageCount->show();
    m_starCountImgShadow->show();
}

void ZQMUserInfoView::setRadio(qreal value) {
    const qreal stored = std::min<qreal>(value, 1);
    // Tiles wider than the reference all store 1, so growing among them skips the font work.
    if (stored == m_radio)
        return;
    m_radio = stored;
    relayoutViewBy(stored);
}

void ZQMUserInfoView::relayoutViewBy(qreal radio) {
    // A zero width, or a value that is not a number, keeps the last usable layout scale. m_radio
    // has already taken the new value, so the next positive one differs and gets through.
    if (!(radio > 0))
        return;
    m_layoutRadio = radio;
    // The fonts must be set before placeViews, which reads the labels' intrinsic sizes.
    m_countLabel->setWholeFontSize(ZQMStripRow::LabelFont * radio);
    m_labName->setWholeFontSize(ZQMStripRow::LabelFont * radio);
    placeViews();
}

void ZQMUserInfoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setRadio(width() / ZQMTileReference::Width);
    // setRadio places the views only when the scale changes; a change of height alone, or of width
    // above the reference, relies on this call.
    placeViews();
}

void ZQMUserInfoView::layoutControl() {
    placeViews();
}

void ZQMUserInfoView::placeViews() {
    const qreal w = width();
    const qreal h = height();
    const qreal r = m_layoutRadio;

    ZQMTileFrame::setFrame(m_imgShadow, QRectF(0, 0, w, h - ShadowBottom));
    // The backdrop has a fixed size and does not scale: it sits in the top right corner, at x =
    // 158 in a strip 200 wide.
    ZQMTileFrame::setFrame(m_starCountImgShadow,
                           QRectF(QPointF(w - StageBackdrop.width(), 0), StageBackdrop));
    const QSizeF stage = m_labStageCount->intrinsicSize();
    ZQMTileFrame::setFrame(m_labStageCount, QRectF(QPointF(w - stage.width(), 0), stage));

    const ZQMStripRow row = ZQMStripRow::layout(
        size(), r, m_hasStarCounter, m_labName->intrinsicSize().height(), m_countLabel->intrinsicSize());
    ZQMTileFrame::setFrame(m_viewColor, row.pen);
    ZQMTileFrame::setFrame(m_labName, row.name);
    ZQMTileFrame::setFrame(m_starHolder, row.starBox);
    // The star and count rectangles are relative to the holder, not to the strip, matching their
    // parent.
    ZQMTileFrame::setFrame(m_imgStar, row.star);
    ZQMTileFrame::setFrame(m_countLabel, row.count);
}
