/*
 * Draws the meter as two stacked children with the same rectangle, a coloured background and a
 * progress line above it. The colour type decides whether the line is visible, while the level is
 * stored in it either way.
 */
#include "ZQMVolumeShowView.h"

#include "ui/ZQLayerView.h"
#include "ui/ZQProgressView.h"

ZQMVolumeShowView::ZQMVolumeShowView(QWidget* parent)
    : QWidget(parent) {
    // The meter lies over the tile: presses reach the tile under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* background = new ZQLayerView(this);
    background->setObjectName(QStringLiteral("viewBottomBg"));
    m_viewBottomBg = background;
    m_viewProgress = new ZQProgressView(this);
    m_viewProgress->setObjectName(QStringLiteral("viewProgress"));
    m_viewProgress->setProgress(0);
    layoutViews();
}

// The level is passed on as it comes, so callers scale it to 0 to 1 first.
void ZQMVolumeShowView::showVolumeControl(float level) {
    m_viewProgress->setProgress(level);
}

void ZQMVolumeShowView::changeVolumeColor(qint64 colorType) {
    switch (colorType) {
    case Level:
        m_viewProgress->show();
        m_barColor = QColor(30, 30, 30, qRound(0.8 * 255));
        break;
    case Closed:
        m_viewProgress->hide();
        m_barColor = QColor(Qt::red);
        break;
    case Absent:
        m_viewProgress->hide();
        m_barColor = QColor(Qt::gray);
        break;
    // Returning here skips the repaint below, so the line and colour stay as they were.
    default:
        return;
    }
    static_cast<ZQLayerView*>(m_viewBottomBg)->setBackgroundColor(m_barColor);
}

void ZQMVolumeShowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void ZQMVolumeShowView::layoutViews() {
    // In a tile 90 high the bar starts at 88.
    const QRect bar(0, height() - BarHeight, width(), BarHeight);
    m_viewBottomBg->setGeometry(bar);
    m_viewProgress->setGeometry(bar);
}
