/*
 * Sizes a toast to its text once in the constructor, then places the pill and its contents anew on
 * each resize. The preferred width comes from the measured text, while the layout works from the
 * actual width, so a toast made wider by its owner also gets a wider pill, up to the limit.
 */
#include "ZQMToast.h"

#include "ui/ZQControlHelpers.h"
#include "ui/ZQLayerView.h"

#include <QLabel>

namespace {

constexpr int IconSize = 20;
constexpr int ToastIconLeft = 12;
constexpr int TextLeft = 40;
constexpr int TextRight = 12;

} // namespace

ZQMToast::ZQMToast(const QString& message, const QPixmap& flagIcon, const QColor& messageColor,
                   QWidget* parent)
    : QWidget(parent)
    , m_messageToast(message)
    , m_messageColor(messageColor)
    , m_viewToast(new ZQLayerView(this))
    , m_iconView(new QLabel(m_viewToast))
    , m_label(Math::labelWithString(message, m_viewToast)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_viewToast->setBackgroundColor(messageColor);
    m_viewToast->setCornerRadius(PillHeight / 2.0);

    m_iconView->setScaledContents(true);
    m_iconView->setPixmap(flagIcon);

    Math::zq_setFontSize(m_label, 16);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);

    // Measured after the font is set. Text 200 wide gives a pill of 252; text 600 wide would need
    // 652, so the pill stops at 630 and leaves the label 578.
    const int textWidth = m_label->fontMetrics().horizontalAdvance(m_label->text());
    m_pillWidth = qMin(textWidth + TextLeft + TextRight, MaxPillWidth);
    // Text that does not fit starts at the left edge and is cut at the right.
    m_label->setAlignment(
        (textWidth + TextLeft + TextRight > MaxPillWidth ? Qt::AlignLeft : Qt::AlignHCenter) |
        Qt::AlignVCenter);
    resize(sizeHint());
    // A hidden widget gets its resize event only when it is about to be shown, so the children are
    // placed here already.
    layoutPill();
}

ZQMToast* ZQMToast::toastWithMessage(const QString& message, const QPixmap& flagIcon,
                                     const QColor& messageColor) {
    // Has no parent: the caller owns it until it joins a view.
    return new ZQMToast(message, flagIcon, messageColor);
}

QSize ZQMToast::sizeHint() const {
    return QSize(m_pillWidth, Height);
}

void ZQMToast::resizeEvent(QResizeEvent*) {
    layoutPill();
}

void ZQMToast::layoutPill() {
    const int pillWidth = qMin(width(), MaxPillWidth);
    m_viewToast->setGeometry((width() - pillWidth) / 2, (height() - PillHeight) / 2, pillWidth, PillHeight);
    m_iconView->setGeometry(ToastIconLeft, (PillHeight - IconSize) / 2, IconSize, IconSize);
    const int labelHeight = m_label->sizeHint().height();
    m_label->setGeometry(TextLeft, (PillHeight - labelHeight) / 2, qMax(pillWidth - TextLeft - TextRight, 0),
                         labelHeight);
}
