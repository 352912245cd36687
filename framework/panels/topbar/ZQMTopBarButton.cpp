/*
 * Paints a pill behind an optional label and picture and turns left-button releases into clicked
 * signals. Mouse events choose a background through showBack, which keeps it in m_current for the
 * next paint. Left presses and releases bypass the base class, so the signal is emitted by hand,
 * and m_doubleClick with a one-shot timer decides whether it goes out.
 */
#include "ZQMTopBarButton.h"

#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// Defined here so the header can use it as a default argument with the timer source only
// forward-declared.
ZQTimerSource& ZQMTopBarButton::defaultTimers() {
    return ZQTimerSource::system();
}

ZQMTopBarButton::ZQMTopBarButton(const QString& title, const QString& imageName, QWidget* parent,
                                 ZQTimerSource& timers)
    : ZQMButton(parent)
    , m_timers(timers)
    , m_title(title)
    , m_imageName(imageName) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // The test is for null, not empty: an empty title still gets a label that setStatusTitle can
    // fill.
    if (!title.isNull()) {
        m_titleLabel = Math::labelWithString(title, this);
        Math::zq_setFontSize(m_titleLabel, 16);
        QPalette palette = m_titleLabel->palette();
        palette.setColor(QPalette::WindowText, m_titleColor);
        m_titleLabel->setPalette(palette);
        // Lets presses and releases over the label reach the button's own handlers; the picture
        // does the same.
        m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!imageName.isNull()) {
        m_imageView = new QLabel(this);
        m_imageView->setScaledContents(true);
        m_imageView->setPixmap(Math::imageByName(imageName, ZQBundle::framework()));
        m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ZQMTopBarButton::setStatusTitle(const QString& text) {
    if (m_titleLabel)
        m_titleLabel->setText(text);
    // The label's width follows its text, so it has to be measured and placed again.
    layoutContent();
}

void ZQMTopBarButton::setBorder(qreal width, const QColor& color) {
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void ZQMTopBarButton::showBack(const QColor& color) {
    m_current = color;
    update();
}

void ZQMTopBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = height() / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(pill, m_current);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        // A pen straddles its outline, so the path moves in by half the border width to keep the
        // whole stroke inside: width 1 gives 0.5. The radius shrinks equally to stay parallel to
        // the edge.
        const qreal inset = m_borderWidth / 2;
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset,
                                radius - inset);
    }
}

void ZQMTopBarButton::resizeEvent(QResizeEvent*) {
    // The content is clipped to the pill as well.
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // The mask also cuts child widgets and mouse input, so the corners outside the pill take no
    // clicks.
    setMask(QRegion(pill.toFillPolygon().toPolygon()));
    layoutContent();
}

void ZQMTopBarButton::layoutContent() {
    const int middle = height() / 2;
    if (m_imageView && m_titleLabel) {
        // With both parts the content starts from the left: picture from 9 to 29, a gap of 10,
        // title from 39.
        m_imageView->setGeometry(9, middle - 10, 20, 20);
        m_titleLabel->adjustSize();
        m_titleLabel->setGeometry(9 + 20 + 10, middle + 2 - 11, m_titleLabel->width(), 22);
    } else if (m_imageView) {
        m_imageView->setGeometry((width() - 24) / 2, middle - 12, 24, 24);
    } else if (m_titleLabel) {
        m_titleLabel->adjustSize();
        const int labelWidth = m_titleLabel->width();
        // Centres the title alone: a label 65 wide in a button 101 wide starts at 18.
        m_titleLabel->setGeometry((width() - labelWidth) / 2, middle + 3 - 11, labelWidth, 22);
    }
}

void ZQMTopBarButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    showBack(m_backHoverColor);
}

void ZQMTopBarButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    showBack(m_backColor);
}

void ZQMTopBarButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    event->accept();
    showBack(m_backHighColor);
}

void ZQMTopBarButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The plain background returns even with the pointer still inside; the hover colour waits for
    // the next enter event.
    showBack(m_backColor);
    if (m_doubleClick)
        return;
    // Locked before the signal goes out, so a handler that runs its own event loop cannot cause a
    // second one meanwhile. Dropped releases do not extend the lock: after one at 0 ms, one at 300
    // is ignored and one at 600 fires.
    m_doubleClick = true;
    m_timers.start(this, ClickLockMs, false, [this] { m_doubleClick = false; });
    emit clicked(false);
}
