/*
 * Builds the error page as a vertical column, held in the middle by stretches above and below. The
 * constructor creates, styles and stacks the children and runs awakeFromNib last for the green
 * texts. The look of the reload button hangs on two flags, m_styledTitle and m_laidOut: the code
 * that sets either one calls styleRefreshButton afterwards, which puts the style sheet together
 * anew from both.
 */
#include "ZQMacErrorView.h"

#include "ZQNSView.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The reload button's style sheet spells the same colour out as #46C661, so a change here has to
// be made there too.
const quint32 ErrorGreen = 0x46C661;
const QSize RefreshButtonSize(180, 44);
const QSize LineSize(220, 1);

} // namespace

ZQMacErrorView::ZQMacErrorView(const ZQRoleSource& role, QWidget* parent)
    : QWidget(parent)
    , m_errorImgView(new QLabel(this))
    , m_errorTipLabel(Math::labelWithString(QString(), this))
    , m_refreshBtn(new QPushButton(this))
    , m_buttonEn(Math::buttonWithTitle(QString(), this))
    , m_line(new ZQNSView(this))
    , m_role(role) {
    m_errorImgView->setPixmap(Math::imageByName(QStringLiteral("img_page_error"), ZQBundle::framework()));
    m_errorImgView->setAlignment(Qt::AlignCenter);
    m_errorTipLabel->setWordWrap(true);
    m_errorTipLabel->setAlignment(Qt::AlignCenter);
    Math::zq_setFontSize(m_errorTipLabel, 16);
    m_refreshBtn->setFont(ZQFont::system(ZQFont::StandardSize));
    m_refreshBtn->setFixedSize(RefreshButtonSize);
    m_line->setFixedSize(LineSize);
    m_line->setBackgroundColor(ZQColor::colorWithHex(0xE5E5E5));
    m_buttonEn->setText(ZQLocalize::localizeCommon(m_role, QStringLiteral("Btn_Title_Change_Line")));
    m_buttonEn->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #999999; }"));
    // Going through buttonClick means the block is looked up at the moment of the click, so it can
    // be set or replaced after construction.
    connect(m_buttonEn, &QPushButton::clicked, this, [this] { buttonClick(); });
    m_refreshBtn->setCursor(Qt::PointingHandCursor);
    m_buttonEn->setCursor(Qt::PointingHandCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 30, 20, 30);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_errorImgView, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(m_errorTipLabel);
    layout->addSpacing(24);
    layout->addWidget(m_refreshBtn, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(m_line, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_buttonEn, 0, Qt::AlignHCenter);
    layout->addStretch();
    awakeFromNib();
}

// Needs the label and the button to exist, hence its place at the end of the constructor. The flag
// is set before the styling because styleRefreshButton reads it.
void ZQMacErrorView::awakeFromNib() {
    QPalette palette = m_errorTipLabel->palette();
    palette.setColor(QPalette::WindowText, ZQColor::colorWithHex(ErrorGreen));
    m_errorTipLabel->setPalette(palette);
    m_refreshBtn->setText(ZQLocalize::localizeCommon(m_role, QStringLiteral("Btn_Title_Reload")));
    m_styledTitle = true;
    styleRefreshButton();
}

void ZQMacErrorView::setRefreshTitle(const QString& title) {
    Math::math_setTitle(m_refreshBtn, title);
    // Cleared before restyling, so the new sheet has no colour rule and the title falls back to
    // the standard text colour.
    m_styledTitle = false;
    styleRefreshButton();
}

void ZQMacErrorView::buttonClick() {
    // Calling an empty std::function throws, so a click does nothing until a block is set.
    if (m_changeDomainBlock)
        m_changeDomainBlock();
}

void ZQMacErrorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_laidOut = true;
    styleRefreshButton();
}

// With the button's fixed height of 44 the radius after the first resize is 44 / 2 = 22, half the
// height, which makes the ends half circles.
void ZQMacErrorView::styleRefreshButton() {
    // Before layout the button has a corner radius of 3 and no border; from
    // then on round ends with a green border one point wide.
    const int radius = m_laidOut ? m_refreshBtn->height() / 2 : 3;
    const int border = m_laidOut ? 1 : 0;
    QString style = QStringLiteral("QPushButton { background: transparent; border: %1px solid #46C661; "
                                   "border-radius: %2px;")
                        .arg(border)
                        .arg(radius);
    if (m_styledTitle)
        style += QStringLiteral(" color: #46C661;");
    style += QStringLiteral(" }");
    // Setting a style sheet makes Qt restyle the widget, and each resize of the view passes here,
    // so an unchanged sheet is left alone.
    if (m_refreshBtn->styleSheet() != style)
        m_refreshBtn->setStyleSheet(style);
}
