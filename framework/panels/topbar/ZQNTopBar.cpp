/*
 * Builds a translucent bar with the class name and a clock pill on the left and the buttons,
 * network picture and help-status pill on the right. Home, refresh and degrade buttons are created
 * hidden on first request and take no part in the layout. The status pill is a plain view, so an
 * event filter catches its clicks and runs the handlers collected in m_orderActions. layoutBar
 * places the rest from current size hints, on resize, on layout requests and when the status text
 * changes.
 */
#include "ZQNTopBar.h"

#include "ZQNetStatusImgView.h"
#include "session/ZQRoleSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

const QSize TopBarButtonSize(36, 32);

QLabel* topBarMakeLabel(const QString& text, int points, const QColor& colour, QWidget* parent) {
    QLabel* label = Math::labelWithString(QString(), parent);
    Math::zq_setLableString(label, text);
    Math::zq_setFontSize(label, points);
    QPalette palette = label->palette();
    // WindowText is the role a QLabel draws its text with. The palette is copied, changed and set
    // back because palette() gives read-only access.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

ZQNTopBar::ZQNTopBar(const ZQRoleSource& role, QWidget* parent)
    : ZQLayerView(parent)
    , m_role(role)
    , m_forTeacher(role.isTeacher()) {
    // Alpha runs from 0 to 255, so 0.6 becomes 153.
    setBackgroundColor(QColor(19, 22, 26, qRound(0.6 * 255)));
    const QString bundle = ZQBundle::framework();

    m_labClassName = topBarMakeLabel(QLatin1String(""), 13, QColor(184, 185, 186), this);
    m_viewContainer = new ZQLayerView(this);
    m_viewContainer->setBackgroundColor(QColor(21, 93, 177));
    m_viewContainer->setCornerRadius(11);
    m_btnHelp = makeButton(QStringLiteral("help_icon_normal"), QStringLiteral("help_icon_hover"));
    m_btnHelp->setImgSelected(Math::imageByName(QStringLiteral("help_icon_selected"), bundle));
    m_btnHelp->setToolTip(ZQLocalize::localizeTips(role, QStringLiteral("Tips_Help_Hover")));
    m_btnSetting = makeButton(QStringLiteral("setting_icon_normal"), QStringLiteral("setting_icon_hover"));
    m_btnSetting->setImgSelected(Math::imageByName(QStringLiteral("setting_icon_selected"), bundle));
    m_btnSetting->setToolTip(ZQLocalize::localizeTips(role, QStringLiteral("Tips_Setting_Hover")));
    m_imgNetwork = new ZQNetStatusImgView(role, this);
    m_imgNetwork->setPixmap(Math::imageByName(QStringLiteral("img_network_signal_0"), bundle));

    m_imgClockBack = new ZQLayerView(m_viewContainer);
    m_imgClockBack->setBackgroundColor(QColor(59, 130, 255));
    // A radius of 11 on the 22-pixel square set in layoutBar makes a circle. The clock picture is
    // created after it and so is stacked on top.
    m_imgClockBack->setCornerRadius(11);
    m_imgClock = new QLabel(m_viewContainer);
    m_imgClock->setScaledContents(true);
    m_imgClock->setPixmap(Math::imageByName(QStringLiteral("clock_mac"), bundle));
    m_labTime = topBarMakeLabel(QStringLiteral("00:00"), 13, Qt::white, m_viewContainer);
    m_labTime->setAlignment(Qt::AlignCenter);

    m_helpContainerView = new ZQLayerView(this);
    m_helpContainerView->setBackgroundColor(QColor(252, 212, 15));
    m_helpContainerView->setCornerRadius(2);
    m_helpContainerView->hide();
    m_helpContainerView->setCursor(Qt::PointingHandCursor);
    // Routes the pill's mouse events, and the layout requests its label causes, to eventFilter.
    m_helpContainerView->installEventFilter(this);
    m_helpStatusLabel = topBarMakeLabel(ZQLocalize::helpTitle(role, QStringLiteral("HelpStatus_Progress")),
                                        14, Qt::black, m_helpContainerView);

    // Only a teacher's bar gets the chat button, so the other methods test the pointer before
    // using it.
    if (m_forTeacher) {
        m_btnMessages = makeButton(QStringLiteral("chat_icon_normal"), QStringLiteral("chat_icon_hover"));
        m_btnMessages->setToolTip(QStringLiteral("messages"));
    }
    if (parent)
        m_imgNetwork->configMainContentView(parent);
    layoutBar();
}

ZQMButton* ZQNTopBar::makeButton(const QString& normal, const QString& hover) {
    ZQMButton* button = ZQMButton::withImageName(normal, hover, ZQBundle::framework(), this);
    // The buttons made on request are not placed by layoutBar, so this is where they get their
    // size.
    button->resize(TopBarButtonSize);
    return button;
}

// Asking for the button creates it, and so does registering a handler through btnHome_addTarget.
// It starts hidden, and whoever wants it on screen has to show and place it.
ZQMButton* ZQNTopBar::btnHome() {
    if (!m_btnHome) {
        m_btnHome = makeButton(QStringLiteral("home_newTopBar"), QStringLiteral("home_newTopBar"));
        m_btnHome->hide();
    }
    return m_btnHome;
}

ZQMButton* ZQNTopBar::btnRefresh() {
    if (!m_btnRefresh) {
        m_btnRefresh =
            makeButton(QStringLiteral("refresf_icon_normal"), QStringLiteral("refresf_icon_horver"));
        m_btnRefresh->setToolTip(ZQLocalize::localizeTips(m_role, QStringLiteral("Tips_Setting_Reset")));
        m_btnRefresh->hide();
    }
    return m_btnRefresh;
}

ZQMButton* ZQNTopBar::btnDegrade() {
    if (!m_btnDegrade) {
        m_btnDegrade =
            makeButton(QStringLiteral("degrade_icon_normal"), QStringLiteral("degrade_icon_horver"));
        m_btnDegrade->setToolTip(ZQLocalize::localizeTips(m_role, QStringLiteral("Tips_Degrade")));
        m_btnDegrade->hide();
    }
    return m_btnDegrade;
}

void ZQNTopBar::btnHome_addTarget(QObject* target, Action action) {
    Math::addTarget(btnHome(), target, std::move(action));
}

void ZQNTopBar::btnHelp_addTarget(QObject* target, Action action) {
    Math::addTarget(m_btnHelp, target, std::move(action));
}

void ZQNTopBar::btnSetting_addTarget(QObject* target, Action action) {
    Math::addTarget(m_btnSetting, target, std::move(action));
}

void ZQNTopBar::btnmessage_addTarget(QObject* target, Action action) {
    // A student's bar has no chat button.
    if (m_btnMessages)
        Math::addTarget(m_btnMessages, target, std::move(action));
}

void ZQNTopBar::btnDegrade_addTarget(QObject* target, Action action) {
    Math::addTarget(btnDegrade(), target, std::move(action));
}

void ZQNTopBar::btnRefresh_addTarget(QObject* target, Action action) {
    Math::addTarget(btnRefresh(), target, std::move(action));
}

void ZQNTopBar::btnOrder_addTarget(QObject* target, Action action) {
    // Remembers whether a target was given, because a null weak pointer alone could mean either
    // none or one since destroyed. Handlers add up: registering twice runs both on a click.
    m_orderActions.append({QPointer<QObject>(target), target != nullptr, std::move(action)});
}

void ZQNTopBar::updateRecordTime(const QString& text) {
    Math::zq_setLableString(m_labTime, text);
}

void ZQNTopBar::changeNetworkLevel(qint64 level) {
    // Negative levels stop here, whereas the four-argument overload passes them on to the network
    // view.
    if (level < 0)
        return;
    m_imgNetwork->setPixmap(
        Math::imageByName(QStringLiteral("img_network_signal_%1").arg(level), ZQBundle::framework()));
    // Hands the level to the network view as well; this overload has no measurements of its own to
    // give.
    changeNetworkLevel(level, 0, 0, -1);
}

void ZQNTopBar::changeNetworkLevel(qint64 level, quint64 cpuUsage, quint64 netDelay, qint64 netLost) {
    m_imgNetwork->refreshNetLevel(level, cpuUsage, netDelay, netLost);
}

void ZQNTopBar::refreshHelpStatus(const QString& text) {
    m_helpContainerView->show();
    Math::zq_setLableString(m_helpStatusLabel, text);
    // The pill's width and left edge depend on the text just set.
    layoutBar();
}

void ZQNTopBar::changeImageHasRed(bool hasRed) {
    // Repeated notices of the same state return early, so the images are reset only when it
    // changes.
    if (!m_btnMessages || hasRed == m_hasRed)
        return;
    m_hasRed = hasRed;
    if (hasRed)
        m_btnMessages->resetImageName(QStringLiteral("chat_icon_point_normal"),
                                      QStringLiteral("chat_icon_point_hover"), ZQBundle::framework());
    else
        m_btnMessages->resetImageName(QStringLiteral("chat_icon_normal"), QStringLiteral("chat_icon_hover"),
                                      ZQBundle::framework());
}

bool ZQNTopBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        // The event arrives after the change, so parentWidget() is already the new parent, or null
        // once the bar is detached.
        m_imgNetwork->configMainContentView(parentWidget());
        break;
    case QEvent::LayoutRequest:
        // A label's new text asks for room.
        layoutBar();
        break;
    default:
        break;
    }
    // The base class gets the event in each case, including those handled above.
    return ZQLayerView::event(event);
}

bool ZQNTopBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_helpContainerView) {
        // Consumed so that the press goes no further. Qt then sends the release to the pill even
        // if the pointer has left it, which is why the release checks its position.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* release = static_cast<QMouseEvent*>(event);
            // A left release outside the pill runs nothing, so dragging off before letting go
            // cancels the click.
            if (release->button() == Qt::LeftButton &&
                m_helpContainerView->rect().contains(release->position().toPoint())) {
                // Loops over a copy, since a handler may register another one and change the list;
                // the new one first runs on the next click.
                const QList<OrderAction> actions = m_orderActions;
                for (const OrderAction& entry : actions) {
                    // An entry registered without a target runs regardless; one whose target has
                    // been destroyed is skipped.
                    if ((!entry.hasTarget || entry.target) && entry.action)
                        entry.action();
                }
            }
            return true;
        }
        // The label's request for room goes to its parent, the pill, not to the bar. It is not
        // consumed, so the pill still handles it too.
        if (event->type() == QEvent::LayoutRequest)
            layoutBar();
    }
    return ZQLayerView::eventFilter(watched, event);
}

void ZQNTopBar::resizeEvent(QResizeEvent*) {
    layoutBar();
}

void ZQNTopBar::layoutBar() {
    const int middle = height() / 2;
    auto centred = [middle](QWidget* view, int x, QSize size) {
        view->setGeometry(x, middle - size.height() / 2, size.width(), size.height());
    };

    centred(m_labClassName, 7, m_labClassName->sizeHint());
    // QRect::right() is x + width - 1, hence the + 1. A name 60 wide at x 7 has its right at 66,
    // and the pill starts 14 pixels after it, at 81.
    centred(m_viewContainer, m_labClassName->geometry().right() + 1 + 14, QSize(68, 22));
    m_imgClockBack->setGeometry(0, 0, 22, 22);
    m_imgClock->setGeometry(0, 0, 22, 22);
    const int timeHeight = m_labTime->sizeHint().height();
    // The time takes the last 44 of the pill's 68 pixels, from 24 on, clear of the 22-pixel clock.
    // Text 16 high starts at y 3.
    m_labTime->setGeometry(68 - 44, (22 - timeHeight) / 2, 44, timeHeight);

    // Holds the left edge of the last view placed while the layout walks leftwards. In a bar 1000
    // wide settings lands at 964, help at 928, chat at 892 and the network picture at 856; without
    // chat the picture takes 892, leaving no hole.
    int right = width();
    centred(m_btnSetting, right - TopBarButtonSize.width(), TopBarButtonSize);
    right = m_btnSetting->x();
    centred(m_btnHelp, right - TopBarButtonSize.width(), TopBarButtonSize);
    right = m_btnHelp->x();
    if (m_btnMessages) {
        centred(m_btnMessages, right - TopBarButtonSize.width(), TopBarButtonSize);
        right = m_btnMessages->x();
    }
    centred(m_imgNetwork, right - TopBarButtonSize.width(), TopBarButtonSize);
    right = m_imgNetwork->x() - 8;

    const QSize label = m_helpStatusLabel->sizeHint();
    // Adds 12 pixels on each side of the text, matching the label's x below. With the network
    // picture at 856 the pill ends at 848, so a label 60 wide gives a pill of 84 starting at 764.
    const int pillWidth = label.width() + 24;
    centred(m_helpContainerView, right - pillWidth, QSize(pillWidth, 22));
    m_helpStatusLabel->setGeometry(12, (22 - label.height()) / 2, label.width(), label.height());
}
