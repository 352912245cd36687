/*
 * Covers a view with an error message and a reload button until the button is clicked or
 * removeFromSuperview is called. showErrorAtView stores the completion, makes the overlay a child
 * of the view and watches the view's resizes through an event filter; a new size reaches
 * resizeEvent, which lays out the picture, labels and button again. The factor m_radio scales
 * fonts, corners and distances alike. Removal cuts the link to the view but keeps the overlay for
 * another use.
 */
#include "ZQMPPTErrorView.h"

#include "panels/alerts/ZQMAlertNSButton.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QtMath>

namespace {

QLabel* errorLabel(const QString& text, QWidget* parent) {
    QLabel* label = Math::labelWithString(QString(), parent);
    Math::zq_setLableString(label, text);
    label->setAlignment(Qt::AlignCenter);
    // An advice longer than the picture is wide goes on in a second line.
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(199 / 225.0, 199 / 225.0, 223 / 225.0));
    label->setPalette(palette);
    return label;
}

} // namespace

// A view 675 wide gives a factor of 0.5. The container is created before the picture and labels
// that take it as parent, so the order of the members in the class matters.
ZQMPPTErrorView::ZQMPPTErrorView(const ZQRoleSource& role, QWidget* view)
    : m_radio(view ? view->width() / BaseWidth : 0)
    , m_container(new QWidget(this))
    , m_iconView(new QLabel(m_container))
    , m_tipLabel(
          errorLabel(ZQLocalize::localizeCommon(role, QStringLiteral("Label_Network_Abnormal")), m_container))
    , m_codeLabel(errorLabel(QStringLiteral("%1：1001")
                                 .arg(ZQLocalize::localizeCommon(role, QStringLiteral("Label_Error_Code"))),
                             m_container))
    , m_refreshBtn(new ZQMAlertNSButton) {
    setBackgroundColor(QColor(52, 52, 82));
    m_iconView->setScaledContents(true);
    m_iconView->setPixmap(Math::imageByName(QStringLiteral("internetError"), ZQBundle::framework()));

    const QColor blue(99, 129, 250);
    m_refreshBtn->setNormalColor(Qt::white);
    m_refreshBtn->setHoverColor(Qt::white);
    m_refreshBtn->setHighlightColor(Qt::white);
    m_refreshBtn->setBackgroundNormalColor(blue);
    m_refreshBtn->setBackgroundHoverColor(blue);
    m_refreshBtn->setBackgroundHighlightColor(blue);
    m_refreshBtn->setTitle(ZQLocalize::localizeCommon(role, QStringLiteral("Btn_Title_Reload")));
    applyScale();
    // The button takes its look when it joins the container.
    m_refreshBtn->setParent(m_container);
    connect(m_refreshBtn, &QAbstractButton::clicked, this, &ZQMPPTErrorView::hideError);
}

// At a factor of 0.5 the font sizes are 12 and 7, cut from 12.5 and 7.5.
void ZQMPPTErrorView::applyScale() {
    // Font sizes drop the fraction; a size of 0 is the standard one.
    m_tipLabel->setFont(ZQFont::system(int(25 * m_radio)));
    m_codeLabel->setFont(ZQFont::system(int(15 * m_radio)));
    // Half the button's height of 50 at the same factor, which makes its ends round.
    const qreal radius = 25 * m_radio;
    m_refreshBtn->setCornerNormalRadius(radius);
    m_refreshBtn->setCornerHoverRadius(radius);
    m_refreshBtn->setCornerHighlightRadius(radius);
    m_refreshBtn->updateLook();
}

void ZQMPPTErrorView::showErrorAtView(QWidget* view, Completion completion) {
    // Stored before the view is checked, so a call without a view still replaces the completion.
    m_block = std::move(completion);
    if (!view)
        return;
    // The filter comes off the former parent first; otherwise that view's events would go on
    // arriving here.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(view);
    view->installEventFilter(this);
    setGeometry(view->rect());
    show();
    raise();
}

// The completion runs while the overlay is still attached to the view, and it stays stored
// afterwards.
void ZQMPPTErrorView::hideError() {
    if (m_block)
        m_block();
    removeFromSuperview();
}

void ZQMPPTErrorView::removeFromSuperview() {
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    // Without a parent the overlay is no longer deleted along with the view, so its holder has to
    // delete it.
    setParent(nullptr);
}

bool ZQMPPTErrorView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return ZQLayerView::eventFilter(watched, event);
}

void ZQMPPTErrorView::resizeEvent(QResizeEvent*) {
    // Made for no view, or for one not laid out yet, the overlay takes its
    // scale from the first width it gets itself (the view it covers), so that
    // its picture and reload button do not stay at size 0.
    if (m_radio <= 0 && width() > 0) {
        m_radio = width() / BaseWidth;
        applyScale();
    }
    const qreal r = m_radio;
    const QSizeF icon(250 * r, 180 * r);
    const int column = qFloor(icon.width());
    const qreal tipHeight = m_tipLabel->heightForWidth(column);
    const qreal codeHeight = m_codeLabel->heightForWidth(column);
    const QSizeF button(140 * r, 50 * r);
    // At a factor of 1 the picture is 250 × 180 and the advice starts at 257; the code follows
    // directly, and the button, 50 high, comes 35 below it. The box is then 342 high plus the
    // heights of both texts.
    const qreal tipTop = icon.height() + 77 * r;
    const qreal codeTop = tipTop + tipHeight;
    const qreal buttonTop = codeTop + codeHeight + 35 * r;
    const QSizeF box(icon.width(), buttonTop + button.height());

    m_container->setGeometry(
        QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box).toRect());
    m_iconView->setGeometry(QRectF(QPointF(0, 0), icon).toRect());
    m_tipLabel->setGeometry(QRectF(0, tipTop, icon.width(), tipHeight).toRect());
    m_codeLabel->setGeometry(QRectF(0, codeTop, icon.width(), codeHeight).toRect());
    m_refreshBtn->setGeometry(
        QRectF(QPointF((icon.width() - button.width()) / 2, buttonTop), button).toRect());
}
