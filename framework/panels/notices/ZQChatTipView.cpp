/*
 * Shows a chat message as a banner that slides in at its parent's right side and out again.
 * `showAnimation` starts the slide and, if asked, a timer that ends in `dismiss`; the owner may
 * also call `dismiss` itself. Both slides go through `slideTo`, and the dismiss block runs once
 * the banner is out of view.
 */
#include "ZQChatTipView.h"

#include "ZQChatTipTapDelegate.h"
#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <algorithm>
#include <limits>

namespace {

constexpr int IconWidth = 48;
constexpr int Gap = 10;
constexpr int LabelMaxWidth = 252;

} // namespace

ZQChatTipView::ZQChatTipView(const QString& message, qint64 hideTime, ZQTimerSource& timers, QWidget* parent)
    : ZQLayerView(parent)
    , m_message(message)
    , m_hideTime(hideTime)
    , m_timers(timers)
    , m_labMessage(Math::labelWithString(message, this))
    , m_imgTips(new QLabel(this)) {
    setBackgroundColor(QColor(19, 22, 26));
    setCursor(Qt::PointingHandCursor);
    m_imgTips->setPixmap(Math::imageByName(QStringLiteral("chat_tip"), ZQBundle::framework()));
    m_imgTips->setScaledContents(true);
    m_imgTips->setGeometry(0, 0, IconWidth, Height);

    Math::zq_setFontSize(m_labMessage, 14);
    m_labMessage->setWordWrap(true);
    m_labMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = m_labMessage->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_labMessage->setPalette(palette);

    // Two lines at most: the label is cut below the second.
    const QFontMetrics metrics(m_labMessage->font());
    // A text 100 wide gives a banner of 48 + 10 + 100 + 10 = 168. Longer texts wrap at 252, so the
    // banner is never wider than 320.
    const int labelWidth = qMin(metrics.horizontalAdvance(m_labMessage->text()), LabelMaxWidth);
    const int labelHeight = qMin(m_labMessage->heightForWidth(labelWidth), 2 * metrics.lineSpacing());
    m_labMessage->setGeometry(IconWidth + Gap, (Height - labelHeight) / 2, labelWidth, labelHeight);
    resize(IconWidth + Gap + labelWidth + Gap, Height);
}

void ZQChatTipView::showAnimation() {
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    show();
    raise();
    // Zero keeps the banner until it is dismissed by a call; a negative time counts as no wait.
    if (m_hideTime != 0) {
        const qint64 limit = std::numeric_limits<int>::max() / 1000;
        // The seconds are capped at 2147483 before the multiplication, so the milliseconds fit an
        // `int`.
        const int ms = int(std::clamp<qint64>(m_hideTime, 0, limit) * 1000);
        m_timers.start(this, ms, false, [this] { dismiss(); });
    }
    slideTo(QPoint(superview->width() - ShownRight - width(), Top), {});
}

void ZQChatTipView::dismiss() {
    QWidget* superview = parentWidget();
    // The timer and a caller may both dismiss the banner; the second call does nothing.
    if (m_haveDismiss || !superview)
        return;
    m_haveDismiss = true;
    slideTo(QPoint(superview->width(), Top), [this] {
        // The block is moved to a local first, so it runs once and stays alive even if it deletes
        // this banner. No member is touched after it.
        DismissBlock block = std::move(m_dismissBlock);
        m_dismissBlock = nullptr;
        if (block)
            block(this);
    });
}

void ZQChatTipView::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget receive the matching release, which is what counts as
    // the click.
    event->accept();
}

void ZQChatTipView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (ZQChatTipTapDelegate* delegate = tapDelegate())
        delegate->afterChatViewTap();
}

void ZQChatTipView::slideTo(const QPoint& end, std::function<void()> finished) {
    // Two animations would fight over the position. One stopped midway doesn't emit `finished`, so
    // its callback is not run.
    if (m_slide)
        m_slide->stop();
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(SlideMs);
    // No start value is set, so the slide begins wherever the banner is, even halfway through an
    // earlier slide.
    slide->setEndValue(end);
    if (finished)
        connect(slide, &QAbstractAnimation::finished, this, std::move(finished));
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
