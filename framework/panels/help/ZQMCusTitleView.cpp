/*
 * Draws a rounded, coloured row with a label on it and moves it between four looks as the mouse
 * enters, leaves, presses and releases. The handlers go through setViewState, which records the
 * state and has showState copy that state's colours into the label's palette and into m_shownBack
 * for paintEvent. Selected is sticky: the mouse handlers leave it alone, and it ends only when a
 * caller sets another state.
 */
#include "ZQMCusTitleView.h"

#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ZQMCusTitleView::ZQMCusTitleView(QWidget* parent)
    : QAbstractButton(parent) {
    m_titleFont = ZQFont::system(16);
    m_txtLabel = Math::labelWithString(QString(), this);
    // Mouse events over the text go straight to the button.
    m_txtLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
    showState(m_viewState);
}

ZQMCusTitleView::ZQMCusTitleView(const QRect& frame, QWidget* parent)
    : ZQMCusTitleView(parent) {
    setGeometry(frame);
}

void ZQMCusTitleView::setViewState(quint32 state) {
    m_viewState = state;
    showState(state);
}

void ZQMCusTitleView::setSelected(bool selected) {
    setViewState(selected ? Selected : Normal);
}

void ZQMCusTitleView::updateBackColor(const QColor& color) {
    m_normalBackColor = color;
    setViewState(Normal);
}

void ZQMCusTitleView::setTitleString(const QString& title) {
    m_titleString = title;
    // The font is applied here, so a setTitleFont call takes effect only with the next title.
    m_txtLabel->setFont(m_titleFont);
    m_txtLabel->setText(title);
    m_txtLabel->adjustSize();
    layoutLabel();
}

void ZQMCusTitleView::setLeftSpace(qreal space) {
    m_leftSpace = space;
    layoutLabel();
}

QColor ZQMCusTitleView::shownTitleColor() const {
    return m_txtLabel->palette().color(QPalette::WindowText);
}

void ZQMCusTitleView::showState(quint32 state) {
    QColor title;
    QColor back;
    switch (state) {
    case Normal:
        title = m_normalTitleColor;
        back = m_normalBackColor;
        break;
    case Hover:
        title = m_hoverTitleColor;
        back = m_hoverBackColor;
        break;
    case Pressed:
        title = m_highTitleColor;
        back = m_highBackColor;
        break;
    case Selected:
        title = m_selTitleColor;
        back = m_selBackColor;
        break;
    // An unknown state leaves both colours invalid, so the look stays as it was.
    default:
        break;
    }
    if (title.isValid()) {
        QPalette palette = m_txtLabel->palette();
        palette.setColor(QPalette::WindowText, title);
        m_txtLabel->setPalette(palette);
    }
    if (back.isValid())
        m_shownBack = back;
    if (m_normalCornerRadius != 0)
        m_shownRadius = m_normalCornerRadius;
    update();
}

void ZQMCusTitleView::layoutLabel() {
    const QSize size = m_txtLabel->size();
    // A left space of 0 means centred: a label 60 wide in a row of 260 starts at x = 100. Any
    // other value is the x itself.
    const int x = m_leftSpace == 0 ? (width() - size.width()) / 2 : int(m_leftSpace);
    m_txtLabel->move(x, (height() - size.height()) / 2);
}

void ZQMCusTitleView::paintEvent(QPaintEvent*) {
    if (!m_shownBack.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_shownRadius, m_shownRadius);
    painter.fillPath(shape, m_shownBack);
}

void ZQMCusTitleView::resizeEvent(QResizeEvent*) {
    layoutLabel();
}

void ZQMCusTitleView::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!selected())
        setViewState(Hover);
}

void ZQMCusTitleView::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (!selected())
        setViewState(Normal);
}

void ZQMCusTitleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!selected())
        setViewState(Pressed);
}

void ZQMCusTitleView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The base handlers are bypassed for the left button, so clicked has to be emitted by hand. It
    // comes before the state is read again because a handler may call setSelected; a row that the
    // click has just selected then stays selected instead of falling back to normal.
    emit clicked(false);
    if (!selected())
        setViewState(Normal);
}

bool ZQMCusTitleView::event(QEvent* event) {
    // The colour setters only store their values. Getting a parent shows them, which is why
    // callers configure a row unparented and call setParent afterwards.
    if (event->type() == QEvent::ParentChange && parentWidget())
        showState(m_viewState);
    return QAbstractButton::event(event);
}
