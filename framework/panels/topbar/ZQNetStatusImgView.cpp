/*
 * Shows the network pop-up under the icon while the pointer is over it and hands it new readings
 * even while hidden. Readings that come before configMainContentView has made a pop-up are
 * dropped.
 */
#include "ZQNetStatusImgView.h"

#include "ZQNetTipsView.h"

ZQNetStatusImgView::ZQNetStatusImgView(const ZQRoleSource& role, QWidget* parent)
    : QLabel(parent)
    , m_role(role) {
    setScaledContents(true);
}

ZQNetStatusImgView::~ZQNetStatusImgView() {
    // While shown, the pop-up is the host's child, so the icon's destruction alone would not take
    // it along.
    delete m_tipsView;
}

void ZQNetStatusImgView::configMainContentView(QWidget* host) {
    m_mainView = host;
    delete m_tipsView;
    // The pop-up lives in the host while shown and with the icon otherwise.
    m_tipsView = new ZQNetTipsView(m_role, this);
    m_tipsView->hide();
}

void ZQNetStatusImgView::refreshNetLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost) {
    if (m_tipsView)
        m_tipsView->refreshNetLevel(level, cpuUsage, netDelay, netLost);
}

void ZQNetStatusImgView::enterEvent(QEnterEvent*) {
    QWidget* host = m_mainView;
    if (!host || !m_tipsView)
        return;
    const QRect icon(mapTo(host, QPoint(0, 0)), size());
    const QSize size = m_tipsView->popupSize();
    m_tipsView->setParent(host);
    // QRect's right edge is inclusive, hence the + 1: an icon at x 500, 24 wide, ends at 524, so a
    // pop-up 150 wide starts at 374.
    m_tipsView->setGeometry(icon.right() + 1 - size.width(), icon.bottom() + 1, size.width(), size.height());
    m_tipsView->show();
    m_tipsView->raise();
}

void ZQNetStatusImgView::leaveEvent(QEvent*) {
    if (!m_tipsView)
        return;
    m_tipsView->hide();
    m_tipsView->setParent(this);
}
