/*
 * Builds the banner once, then moves it in and out by animating its position. The constructor
 * styles the label before laying out the content, since the widths of label, buttons and banner
 * all follow from the measured text. The hide timer and the buttons both end in dismiss, which
 * slides out once and hands the banner to its dismiss block when that slide ends. Before showing
 * it, the caller must give the banner a superview, a start position and its top, because a slide
 * starts wherever the banner stands.
 */
#include "ZQMTips.h"

#include "panels/alerts/ZQMAlertNSButton.h"
#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <algorithm>
#include <limits>

namespace {

constexpr int TipsIconWidth = 48;
constexpr int LabelLeft = 58;
constexpr int TipsLabelMaxWidth = 350;
constexpr int TipsMargin = 12;
constexpr int FirstButtonGap = 20;
constexpr int ButtonGap = 8;
constexpr QSize TipsButtonSize(80, 32);

} // namespace

ZQMTips::ZQMTips(const QString& message, qint64 hideTime, const QStringList& titles, TapBlock tapBlock,
                 ZQTimerSource& timers, QWidget* parent)
    : ZQLayerView(parent)
    , m_message(message)
    , m_hideTime(hideTime)
    , m_btnBlock(std::move(tapBlock))
    , m_timers(timers)
    , m_labMessage(Math::labelWithString(message, this))
    , m_imgTips(new QLabel(this)) {
    setBackgroundColor(QColor(19, 22, 26));
    m_imgTips->setPixmap(Math::imageByName(QStringLiteral("Tips_warning"), ZQBundle::framework()));
    m_imgTips->setScaledContents(true);

    m_labMessage->setFont(ZQFont::system(13, QFont::Bold));
    m_labMessage->setWordWrap(true);
    m_labMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = m_labMessage->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_labMessage->setPalette(palette);

    layoutContent(titles);
}

ZQMTips::ZQMTips(const QString& message, qint64 hideTime, ZQTimerSource& timers, QWidget* parent)
    : ZQMTips(message, hideTime, {}, {}, timers, parent) {}

// Places icon, label and buttons from left to right, with `right` as the edge reached so far. Text
// 100 wide ends at 158, so a first button spans 178 to 258, a second 266 to 346, and the banner
// becomes 358 wide; without buttons it is 170.
void ZQMTips::layoutContent(const QStringList& titles) {
    const QFontMetrics metrics(m_labMessage->font());
    const int labelWidth = qMin(metrics.horizontalAdvance(m_labMessage->text()), TipsLabelMaxWidth);
    // Wrapped text taller than the banner is held to its height, so the centring offset below
    // can't go negative.
    const int labelHeight = qMin(m_labMessage->heightForWidth(labelWidth), Height);
    m_imgTips->setGeometry(0, 0, TipsIconWidth, Height);
    m_labMessage->setGeometry(LabelLeft, (Height - labelHeight) / 2, labelWidth, labelHeight);

    int right = LabelLeft + labelWidth;
    for (int index = 0; index < titles.size(); ++index) {
        // Styled before it joins the banner, which is when the button takes its look.
        auto* button = new ZQMAlertNSButton;
        const bool first = index == 0;
        const QColor title = first ? QColor(19, 22, 26) : QColor(Qt::white);
        const QColor background = first ? QColor(206, 212, 220) : QColor(59, 130, 255);
        button->setNormalColor(title);
        button->setHoverColor(title);
        button->setHighlightColor(title);
        button->setBackgroundNormalColor(background);
        button->setBackgroundHoverColor(background);
        button->setBackgroundHighlightColor(background);
        button->setSize(13);
        button->setTitle(titles.at(index));
        button->setProperty("tag", index);
        button->setParent(this);
        right += first ? FirstButtonGap : ButtonGap;
        button->setGeometry(QRect(QPoint(right, (Height - TipsButtonSize.height()) / 2), TipsButtonSize));
        right += TipsButtonSize.width();
        connect(button, &QAbstractButton::clicked, this, [this, index] { btnClick(index); });
        m_buttons.append(button);
    }
    resize(right + TipsMargin, Height);
}

void ZQMTips::btnClick(int tag) {
    if (m_btnBlock)
        m_btnBlock(tag);
    dismiss();
}

void ZQMTips::showAnimation() {
    QWidget* superview = parentWidget();
    if (!superview)
        return;
    show();
    raise();
    // Other hide times are held to 2147483 seconds, as more would overflow the int of
    // milliseconds; a negative one becomes 0 ms.
    if (m_hideTime != 0) {
        const qint64 limit = std::numeric_limits<int>::max() / 1000;
        const int ms = int(std::clamp<qint64>(m_hideTime, 0, limit) * 1000);
        m_timers.start(this, ms, false, [this] { dismiss(); });
    }
    slideTo(QPoint(ShownLeft, qRound(m_topLayout)), {});
}

void ZQMTips::dismiss() {
    // Without a superview the flag stays false, so a later call can still slide the banner out.
    if (m_haveDismiss || !parentWidget())
        return;
    m_haveDismiss = true;
    slideTo(QPoint(-width(), qRound(m_topLayout)), [this] {
        // Moved to a local first, so that the callable outlives the banner if the block deletes
        // it.
        DismissBlock block = std::move(m_dismissBlock);
        m_dismissBlock = nullptr;
        if (block)
            block(this);
    });
}

void ZQMTips::slideTo(const QPoint& end, std::function<void()> finished) {
    // A slide stopped halfway does not emit finished, so its callback is dropped with it. No start
    // value is set below, hence the new slide sets out from the current position.
    if (m_slide)
        m_slide->stop();
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(SlideMs);
    slide->setEndValue(end);
    if (finished)
        connect(slide, &QAbstractAnimation::finished, this, std::move(finished));
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
