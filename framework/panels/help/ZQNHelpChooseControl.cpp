/*
 * Draws a one-line header, a text label with an arrow at its right, and reports a left press
 * through `clicked`. The press changes nothing here: the owner answers the signal with
 * `setSelected`, which switches background, text colour and arrow together. The label starts with
 * the prompt until `setSelTitle` replaces it.
 */
#include "ZQNHelpChooseControl.h"

#include "panels/ZQPanelText.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int Inset = 10;
constexpr QSize ArrowSize{14, 8};

} // namespace

ZQNHelpChooseControl::ZQNHelpChooseControl(const QString& prompt, QWidget* parent)
    : ZQLayerView(parent)
    , m_norColor(ZQColor::colorWithRGB(172, 174, 178))
    , m_selColor(ZQColor::colorWithRGB(172, 174, 178))
    , m_norBackColor(ZQColor::colorWithRGB(19, 22, 26))
    , m_selBackColor(Qt::white)
    , m_titleLabel(Math::labelWithString(prompt, this))
    , m_arrView(new QLabel(this)) {
    setBackgroundColor(m_norBackColor);
    Math::zq_setFontSize(m_titleLabel, 13);
    PanelText::setColor(m_titleLabel, m_norColor);
    m_arrView->setScaledContents(true);
    showArrow(QStringLiteral("help_down_icon"));
}

void ZQNHelpChooseControl::setSelected(bool selected) {
    m_selected = selected;
    setBackgroundColor(selected ? m_selBackColor : m_norBackColor);
    PanelText::setColor(m_titleLabel, selected ? m_selColor : m_norColor);
    showArrow(selected ? QStringLiteral("help_up_icon") : QStringLiteral("help_down_icon"));
}

void ZQNHelpChooseControl::setSelTitle(const QString& title) {
    m_selTitle = title;
    // Until a name is set, both text colours are the same grey. The black is only stored here, and
    // the next `setSelected(true)` applies it.
    m_selColor = Qt::black;
    Math::zq_setLableString(m_titleLabel, title);
    // A new text changes the label's width without any resize event, so the parts are laid out
    // here.
    layoutParts();
}

void ZQNHelpChooseControl::showArrow(const QString& name) {
    m_arrowName = name;
    m_arrView->setPixmap(Math::imageByName(name, ZQBundle::framework()));
}

void ZQNHelpChooseControl::layoutParts() {
    const int middle = height() / 2;
    m_arrView->setGeometry(width() - Inset - ArrowSize.width(), middle - ArrowSize.height() / 2,
                           ArrowSize.width(), ArrowSize.height());
    const QSize title = m_titleLabel->sizeHint();
    // With a width of 236 the arrow starts at 236 - 10 - 14 = 212, leaving 212 - 20 = 192 for the
    // title; a longer one is cut.
    const int room = qMax(0, m_arrView->x() - Inset - Inset);
    m_titleLabel->setGeometry(Inset, middle - title.height() / 2, qMin(title.width(), room), title.height());
}

void ZQNHelpChooseControl::resizeEvent(QResizeEvent* event) {
    ZQLayerView::resizeEvent(event);
    layoutParts();
}

void ZQNHelpChooseControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ZQLayerView::mousePressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}
