/*
 * Assembles the plain classroom bar and forwards the protocol's calls to its buttons, clock and
 * network picture. Positions are computed by hand in layoutBar, which runs at construction, on
 * resize and when a new status text changes the pill's width. The pill stays hidden until the
 * first refreshHelpStatus.
 */
#include "ZQMTopBar.h"

#include "ZQMNetStatusView.h"
#include "ZQMRecordTimeView.h"
#include "ZQMTopBarButton.h"
#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QFontMetricsF>
#include <QLabel>
#include <cmath>

ZQMTopBar::ZQMTopBar(QWidget* parent)
    : ZQMTopBar(ZQTimerSource::system(), parent) {}

ZQMTopBar::ZQMTopBar(ZQTimerSource& timers, QWidget* parent)
    : ZQLayerView(parent) {
    setBackgroundColor(QColor(52, 52, 82));
    // The null title makes this an image-only button; the status pill below passes a null image
    // name instead.
    m_btnHome = new ZQMTopBarButton(QString(), QStringLiteral("img_classroom_home"), this, timers);
    m_recordView = new ZQMRecordTimeView(this);
    m_recordView->setRecordTime(QStringLiteral("00:00"));
    m_btnOrder = new ZQMTopBarButton(QStringLiteral("帮助进度"), QString(), this, timers);
    m_btnOrder->setBorder(1, QColor(235, 236, 245));
    m_btnOrder->hide();
    m_btnService =
        new ZQMTopBarButton(QStringLiteral("帮助"), QStringLiteral("img_classroom_help"), this, timers);
    m_btnSetting =
        new ZQMTopBarButton(QStringLiteral("设置"), QStringLiteral("img_classroom_setting"), this, timers);
    m_viewNetStatus = new ZQMNetStatusView(this);
    layoutBar();
}

void ZQMTopBar::btnHome_addTarget(QObject* target, Action action) {
    Math::addTarget(m_btnHome, target, std::move(action));
}

void ZQMTopBar::btnHelp_addTarget(QObject* target, Action action) {
    Math::addTarget(m_btnService, target, std::move(action));
}

void ZQMTopBar::btnSetting_addTarget(QObject* target, Action action) {
    Math::addTarget(m_btnSetting, target, std::move(action));
}

void ZQMTopBar::btnOrder_addTarget(QObject* target, Action action) {
    Math::addTarget(m_btnOrder, target, std::move(action));
}

ZQMButton* ZQMTopBar::btnHelp() {
    return m_btnService;
}

void ZQMTopBar::updateRecordTime(const QString& text) {
    m_recordView->setRecordTime(text);
}

void ZQMTopBar::changeNetworkLevel(qint64 level) {
    // The classroom window sends -1 with its CPU, delay and loss reports.
    if (level < 0)
        return;
    m_viewNetStatus->setNetStatus(level);
}

void ZQMTopBar::changeNetworkLevel(qint64 level, quint64, quint64, qint64) {
    changeNetworkLevel(level);
}

void ZQMTopBar::refreshHelpStatus(const QString& text) {
    // isHidden() reads the widget's own flag, so this also works while the bar is not on screen.
    // The pill appears even when the text is too short to replace its title.
    if (m_btnOrder->isHidden())
        m_btnOrder->show();
    updateFrameWithStatus(text);
}

void ZQMTopBar::updateFrameWithStatus(const QString& text) {
    if (text.length() < 2)
        return;
    m_btnOrder->setStatusTitle(text);
    // Measured at size 16, the size the button gives its title, so the pill fits the text it will
    // show.
    const QFontMetricsF metrics(ZQFont::system(16));
    // Rounded up so the text is not cut, plus 18 pixels for each side of the centred label: a
    // width of 64.2 gives 65 + 36 = 101.
    m_orderSize = QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 36, 40);
    layoutBar();
}

void ZQMTopBar::resizeEvent(QResizeEvent*) {
    layoutBar();
}

void ZQMTopBar::layoutBar() {
    const int middle = height() / 2;
    auto place = [middle](QWidget* view, int x, QSize size) {
        view->setGeometry(x, middle - size.height() / 2, size.width(), size.height());
    };
    place(m_btnHome, 25, QSize(40, 40));
    place(m_recordView, m_btnHome->x() + 40 + 40, QSize(128, 46));
    // From here each view is placed from the x of the one to its right, so the order of the calls
    // matters. In a bar 1000 wide the network image lands at 936, settings at 836, help at 736 and
    // a pill 101 wide at 615.
    place(m_viewNetStatus, width() - 36 - 28, QSize(28, 18));
    place(m_btnSetting, m_viewNetStatus->x() - 20 - 80, QSize(80, 40));
    place(m_btnService, m_btnSetting->x() - 20 - 80, QSize(80, 40));
    place(m_btnOrder, m_btnService->x() - 20 - m_orderSize.width(), m_orderSize);
}
