/*
 * Stacks the replay screen's layers and keeps them sized to the view. Playback calls go straight
 * to the player container, while the browser and the cards are handed in from outside and
 * reparented into the content container. The error panel and back button are created on first use
 * and afterwards only shown or hidden.
 */
#include "ZQReplayView.h"

#include "ZQRPanels.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "replay/controls/ZQRPlayerContainerView.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"

#include <QMouseEvent>

ZQReplayView::ZQReplayView(QWidget* parent, ZQTimerSource& timers)
    : QWidget(parent) {
    setProperty("flipped", true);
    // Siblings stack in creation order, so the background must be made first and the player
    // container last.
    m_imgBG = new ZQMImageView(ZQMImageView::Scaling::Stretch, this);
    m_imgBG->setImage(Math::imageByName(QStringLiteral("iPad_bg_home"), ZQBundle::framework()));
    m_contentContainer = new QWidget(this);
    m_containerView = new ZQRPlayerContainerView(this, timers);
}

// Reparenting hides a widget, hence the final show(). Lowering it keeps the browser beneath cards
// that were added earlier.
void ZQReplayView::configurePPTWebView(QWidget* view) {
    m_webView = view;
    view->setParent(m_contentContainer);
    view->lower();
    view->setGeometry(m_contentContainer->rect());
    view->show();
}

void ZQReplayView::configureControlDelegate(ZQMWeak<ZQRPlayerControlDelegate> delegate) {
    m_containerView->setDelegate(delegate);
}

// The frame is in the content container's coordinates and is applied once; resizeEvent does not
// adjust it.
void ZQReplayView::configureCardContainer(QWidget* view, const QRectF& frame) {
    view->setParent(m_contentContainer);
    ZQMTileFrame::setFrame(view, frame);
    view->show();
}

void ZQReplayView::refreshTime(const QString& current, const QString& end) {
    m_containerView->refreshTime(current, end);
}

void ZQReplayView::changeBtnState(uint state) {
    m_containerView->changeBtnState(state);
}

void ZQReplayView::seekToPercent(double fraction) {
    m_containerView->seekToPercent(fraction);
}

void ZQReplayView::showBuffering(bool show) {
    m_containerView->showBuffering(show);
}

void ZQReplayView::playAutomatically() {
    m_containerView->playAutomatically();
}

ZQMButton* ZQReplayView::btnBack() {
    if (!m_btnBack) {
        m_btnBack = ZQMButton::withImageName(QStringLiteral("replay_btn_back"),
                                             QStringLiteral("replay_btn_back"), ZQBundle::framework(), this);
        // Pinned to the top left corner, so resizeEvent has no need to move it.
        ZQMTileFrame::setFrame(m_btnBack, QRectF(0, 20, 34, 44));
        m_btnBack->hide();
    }
    return m_btnBack;
}

ZQRPlayFailedView* ZQReplayView::errorView() {
    if (!m_errorView) {
        m_errorView = new ZQRPlayFailedView(this);
        m_errorView->hide();
    }
    return m_errorView;
}

void ZQReplayView::showError() {
    ZQRPlayFailedView* panel = errorView();
    // The panel may just have been created without a frame, so it is sized here; resizeEvent keeps
    // it fitted later. The button is raised after the panel, or the panel would cover it.
    ZQMTileFrame::setFrame(panel, QRectF(QPointF(0, 0), QSizeF(size())));
    panel->raise();
    panel->show();
    ZQMButton* back = btnBack();
    back->raise();
    back->show();
}

void ZQReplayView::hideError() {
    // Tests the members instead of calling the getters, which would create the views just to hide
    // them.
    if (m_errorView)
        m_errorView->hide();
    if (m_btnBack)
        m_btnBack->hide();
}

void ZQReplayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    ZQMTileFrame::setFrame(m_imgBG, bounds);
    // Must come before the browser's geometry, which is copied from this container's rectangle.
    ZQMTileFrame::setFrame(m_contentContainer, bounds);
    if (m_webView)
        m_webView->setGeometry(m_contentContainer->rect());
    // A height of 768 leaves 688 for the player; below 80 the height stops at 0 instead of going
    // negative.
    ZQMTileFrame::setFrame(m_containerView,
                           QRectF(0, PageBand, width(), std::max<qreal>(0, height() - PageBand)));
    if (m_errorView)
        ZQMTileFrame::setFrame(m_errorView, bounds);
}

// QWidget ignores mouse events by default, which would pass them on to the parent widget;
// accepting ends them here.
void ZQReplayView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ZQReplayView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
