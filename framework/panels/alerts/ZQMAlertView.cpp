/*
 * Builds a message box with a row of buttons and keeps it centred over the view it covers.
 * showAlertOn() watches that view through an event filter; its resizes set this view's geometry,
 * and the resize event that follows runs layoutBox(). A button's click reaches btnClick() with the
 * button's index, which runs the tap block, then the dismiss block, then dismiss(). Either block
 * may destroy the view, so each step checks that it still exists.
 */
#include "ZQMAlertView.h"

#include "ZQMAlertNSButton.h"
#include "ui/ZQColor.h"
#include "ui/ZQFont.h"

#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

namespace {

constexpr int LabelTop = 16;
constexpr int LabelInset = 14;
constexpr int RowGap = 24;
constexpr int RowBottom = 18;
constexpr int ButtonHeight = 32;
constexpr int WideButtonWidth = 292;
constexpr int ButtonWidth = 140;
constexpr int ButtonSpacing = 12;

// One title colour serves the normal, hover and highlight states; only the background changes
// between them.
struct ButtonStyle {
    QColor title;
    QColor normal;
    QColor hover;
    QColor highlight;
};

ButtonStyle okStyle() {
    return {ZQColor::colorWithRGB(19, 22, 26), ZQColor::colorWithRGB(206, 212, 220),
            ZQColor::colorWithRGB(164, 169, 176), ZQColor::colorWithRGB(67, 66, 84)};
}

ButtonStyle cancelStyle() {
    return {QColor(Qt::white), ZQColor::colorWithRGB(59, 130, 255), ZQColor::colorWithRGB(47, 104, 204),
            ZQColor::colorWithRGB(60, 87, 198)};
}

// The button is made without a parent on purpose of order: its look is applied when layoutBtns()
// puts it into the row, after all the colours are set.
ZQMAlertNSButton* makeButton(const QString& title, const ButtonStyle& style, int tag) {
    auto* button = new ZQMAlertNSButton;
    button->setNormalColor(style.title);
    button->setHoverColor(style.title);
    button->setHighlightColor(style.title);
    button->setBackgroundNormalColor(style.normal);
    button->setBackgroundHoverColor(style.hover);
    button->setBackgroundHighlightColor(style.highlight);
    // Has to come before setTitle(), which passes the stored size on to the font.
    button->setSize(15);
    button->setTitle(title);
    button->setProperty("tag", tag);
    return button;
}

} // namespace

ZQMAlertView::ZQMAlertView(const QString& message, const QStringList& titles, TapBlock tapBlock,
                           QWidget* parent)
    : QWidget(parent)
    , m_message(message)
    , m_titles(titles)
    , m_btnBlock(std::move(tapBlock))
    , m_viewBox(new QWidget(this))
    , m_label(new QLabel(m_viewBox))
    , m_buttonRow(new QWidget(this)) {
    // The view itself is fully transparent: only the box shows.
    setAttribute(Qt::WA_NoSystemBackground);

    // A child widget does not fill its background by default, so without this the box colour would
    // not be painted.
    m_viewBox->setAutoFillBackground(true);
    QColor boxColor = ZQColor::colorWithRGB(19, 22, 26);
    boxColor.setAlphaF(0.9f);
    QPalette boxPalette = m_viewBox->palette();
    boxPalette.setColor(QPalette::Window, boxColor);
    m_viewBox->setPalette(boxPalette);

    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(message);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setFont(ZQFont::system(15));
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, ZQColor::colorWithRGB(232, 233, 244));
    m_label->setPalette(labelPalette);

    // The row is the box's sibling, so buttons wider than the box still show.
    m_buttonRow->raise();
    layoutBtns(titles);
    layoutBox();
}

ZQMAlertView* ZQMAlertView::showAlertOn(QWidget* view, const QString& message, const QStringList& titles,
                                        TapBlock tapBlock) {
    auto* alert = new ZQMAlertView(message, titles, std::move(tapBlock), view);
    if (view) {
        alert->m_followed = view;
        // A child gets no event of its own when its parent is resized, so the alert listens to the
        // parent's events.
        view->installEventFilter(alert);
        alert->setGeometry(view->rect());
    }
    alert->show();
    alert->raise();
    return alert;
}

// The first of several titles gets the OK style and the rest the cancel style; a title standing
// alone gets the cancel style too. Buttons start 152 pixels apart, so three of them stand at 0,
// 152 and 304. The single wide button is 292, just as wide as a row of two: 140 + 12 + 140.
void ZQMAlertView::layoutBtns(const QStringList& titles) {
    const qsizetype count = titles.size();
    for (qsizetype index = 0; index < count; ++index) {
        const bool ok = count > 1 && index == 0;
        ZQMAlertNSButton* button = makeButton(titles.at(index), ok ? okStyle() : cancelStyle(), int(index));
        if (count == 1)
            button->setGeometry(0, 0, WideButtonWidth, ButtonHeight);
        else
            button->setGeometry(int(index) * (ButtonWidth + ButtonSpacing), 0, ButtonWidth, ButtonHeight);
        // Changing the parent makes the button apply its look. The row has not been shown yet at
        // this point, so the buttons appear together with it.
        button->setParent(m_buttonRow);
        const int tag = int(index);
        connect(button, &QAbstractButton::clicked, this, [this, tag] { btnClick(tag); });
        m_buttons.append(button);
    }
}

// Measures the wrapped message first, as the box height follows from it. With two titles and a
// message 20 high, the box is 16 + 20 + 24 + 32 + 18 = 110 high; in a view of 800 by 600 it stands
// at 240, 245 and the row at 254, 305. Three titles make a row of 444, which starts at 178, left
// of the box. Without titles the row takes no height but the gap above it stays.
void ZQMAlertView::layoutBox() {
    const qsizetype count = m_titles.size();
    const int rowWidth = count == 0   ? 0
                         : count == 1 ? WideButtonWidth
                                      : int(count) * ButtonWidth + (int(count) - 1) * ButtonSpacing;
    const int rowHeight = count == 0 ? 0 : ButtonHeight;
    const int labelWidth = BoxWidth - 2 * LabelInset;
    const int labelHeight = m_label->heightForWidth(labelWidth);
    const int boxHeight = LabelTop + labelHeight + RowGap + rowHeight + RowBottom;

    const QRect box((width() - BoxWidth) / 2, (height() - boxHeight) / 2, BoxWidth, boxHeight);
    m_viewBox->setGeometry(box);
    m_label->setGeometry(LabelInset, LabelTop, labelWidth, labelHeight);
    m_buttonRow->setGeometry(box.x() + (BoxWidth - rowWidth) / 2, box.y() + LabelTop + labelHeight + RowGap,
                             rowWidth, rowHeight);
}

void ZQMAlertView::btnClick(int tag) {
    // The blocks may end the host and with it this view.
    const QPointer<ZQMAlertView> self(this);
    // A local copy keeps the function alive while it runs, even if it destroys this view and the
    // member with it.
    const TapBlock tapBlock = m_btnBlock;
    if (tapBlock)
        tapBlock(tag);
    if (!self)
        return;
    // Read only after the tap block has returned and the view is known to exist, as it is a
    // member.
    const DismissBlock dismissBlock = m_dismissBlock;
    if (dismissBlock)
        dismissBlock();
    if (self)
        dismiss();
}

// Runs inside a button's click, so the view is hidden and detached at once but deleted only later
// from the event loop, when that button's handler has returned. Once detached, it no longer goes
// down with its former parent.
void ZQMAlertView::dismiss() {
    if (m_followed)
        m_followed->removeEventFilter(this);
    hide();
    setParent(nullptr);
    deleteLater();
}

bool ZQMAlertView::eventFilter(QObject* watched, QEvent* event) {
    // The resize event arrives after the view has taken its new size, so rect() is already the new
    // one. The event is only observed and still reaches the view.
    if (watched == m_followed && event->type() == QEvent::Resize)
        setGeometry(m_followed->rect());
    return QWidget::eventFilter(watched, event);
}

void ZQMAlertView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBox();
}

void ZQMAlertView::mousePressEvent(QMouseEvent* event) {
    // An event left unaccepted would travel on to the parent widget.
    event->accept();
}

void ZQMAlertView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
