/*
 * Runs the chat box: rows come in through addChatData, and typed text goes out through the
 * delegate. The box is also the table's data source, which asks it for row heights and cells while
 * it reloads, scrolls or resizes. A sent text stays in the input until sendTxtMsgSuccess reports
 * the outcome. Dragging is worked out in the parent's coordinates from one mouse event to the
 * next.
 */
#include "ZQChatBoxView.h"

#include "ZQChatBaseCell.h"
#include "ZQChatContentView.h"
#include "ZQChatInputView.h"
#include "panels/ZQPanelText.h"
#include "session/ZQUserManager.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int ChatTitleInset = 14;
constexpr int ChatCloseSize = 32;
constexpr int Separator = 1;
constexpr int InputFontSize = 13;

QColor panelColor() {
    return ZQColor::colorWithRGB(59, 66, 72);
}

// Sets both roles because plain widgets fill with Window, while text and scroll areas use Base.
void setBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

ZQChatBoxView::ZQChatBoxView(const ZQUserManager& user, QWidget* parent)
    : QWidget(parent)
    , m_user(user) {
    setProperty("flipped", true);

    m_topBar = new ZQChatContentView(this);
    m_topBar->setBackgroundColor(ZQColor::colorWithRGB(19, 22, 26));
    m_topBar->setCursor(Qt::ArrowCursor);
    m_msgLabel =
        Math::labelWithString(ZQLocalize::chatTitle(user, QStringLiteral("ChatBox_Message")), m_topBar);
    Math::zq_setFontSize(m_msgLabel, 14);
    PanelText::setColor(m_msgLabel, Qt::white);
    // Presses on the title fall through to the bar and on to the box, so a drag can start on the
    // text too.
    m_msgLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hideBtn = Math::buttonWithImageName(QStringLiteral("close_icon"), ZQBundle::framework(), m_topBar);
    Math::addTarget(m_hideBtn, this, [this] { hideSelf(); });

    m_chatTableView = new ZQChatTableView(*this, this);
    setBackground(m_chatTableView->viewport(), panelColor());

    m_inputContentView = new ZQChatContentView(this);
    m_inputContentView->setBackgroundColor(panelColor());
    m_msgInputView = new ZQChatInputView(m_inputContentView);
    m_msgInputView->setFrameShape(QFrame::NoFrame);
    m_msgInputView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_msgInputView->setFont(ZQFont::system(InputFontSize));
    QPalette inputPalette = m_msgInputView->palette();
    inputPalette.setColor(QPalette::Base, panelColor());
    inputPalette.setColor(QPalette::Text, ZQColor::colorWithRGB(172, 174, 178));
    m_msgInputView->setPalette(inputPalette);
    // Follows every change of the text, including the clear after a successful send, which turns
    // the button off again.
    connect(m_msgInputView, &QPlainTextEdit::textChanged, this,
            [this] { sendBtnEnable(!m_msgInputView->document()->isEmpty()); });
    connect(m_msgInputView, &ZQChatInputView::insertNewlineRequested, this, &ZQChatBoxView::sendMessage);

    m_sendBtn =
        Math::buttonWithImageName(QStringLiteral("sent_disable"), ZQBundle::framework(), m_inputContentView);
    m_sendBtn->setIconSize(SendSize);
    Math::addTarget(m_sendBtn, this, [this] { sendMessage(); });
    // The input starts empty and has not signalled a change yet, so the button's first state is
    // set by hand.
    sendBtnEnable(false);

    // A hidden widget gets its resize event only when it is shown, so the parts are placed here as
    // well.
    resize(400, 500);
    layoutParts();
}

// Bar, list and input have fixed heights; the input area takes what is left below y 381, never
// less than 0. At 400 by 500 it is 119 high and the send button starts at x 326, y 79 inside it.
void ZQChatBoxView::layoutParts() {
    const int width = this->width();
    m_topBar->setGeometry(0, 0, width, BarHeight);
    m_msgLabel->adjustSize();
    m_msgLabel->move(ChatTitleInset, (BarHeight - m_msgLabel->height()) / 2);
    m_hideBtn->setGeometry(width - ChatCloseSize, 0, ChatCloseSize, ChatCloseSize);
    m_chatTableView->setGeometry(0, BarHeight, width, ListHeight);
    const int inputTop = BarHeight + ListHeight + Separator;
    m_inputContentView->setGeometry(0, inputTop, width, qMax(0, height() - inputTop));
    m_msgInputView->setGeometry(0, 0, width, InputHeight);
    m_sendBtn->setGeometry(width - SendInset - SendSize.width(),
                           m_inputContentView->height() - SendInset - SendSize.height(), SendSize.width(),
                           SendSize.height());
}

// Null rows are dropped here, which is why heightOfRow and viewForRow can use a row without
// checking it.
void ZQChatBoxView::addChatData(const QList<Row>& rows) {
    for (const Row& row : rows)
        if (row)
            m_chatData.append(row);
    m_chatTableView->reloadData();
    // Works only after the reload, which computes the row positions. With no rows the index is -1
    // and nothing scrolls.
    m_chatTableView->scrollRowToVisible(int(m_chatData.size()) - 1);
}

// On failure the text is still in the input, so no change signal comes and the button has to be
// enabled directly.
void ZQChatBoxView::sendTxtMsgSuccess(bool success) {
    if (success)
        m_msgInputView->clear();
    else
        sendBtnEnable(true);
}

void ZQChatBoxView::hideSelf() {
    hide();
    // Gives null once the delegate's QObject is destroyed, so a late close or send calls nobody.
    if (ZQChatBoxDelegate* delegate = chatDelegate())
        delegate->hideChatView();
}

// Reached from the button and from Return. The text is not cleared here; the button stays off
// until the result arrives or the user edits the text.
void ZQChatBoxView::sendMessage() {
    const QString text = m_msgInputView->toPlainText();
    if (text.isEmpty())
        return;
    if (ZQChatBoxDelegate* delegate = chatDelegate())
        delegate->sendTxtMsg(text);
    sendBtnEnable(false);
}

void ZQChatBoxView::sendBtnEnable(bool enable) {
    m_sendBtn->setEnabled(enable);
    Math::setImageByName(m_sendBtn, enable ? QStringLiteral("sent_click") : QStringLiteral("sent_disable"),
                         ZQBundle::framework());
    m_sendBtn->setIconSize(SendSize);
}

int ZQChatBoxView::numberOfRows() const {
    return int(m_chatData.size());
}

qreal ZQChatBoxView::heightOfRow(int row) const {
    return m_chatData.at(row)->cellHeight();
}

// Prefers a recycled cell of the same identifier. Both kinds are configured, since a recycled one
// still shows its former row.
ZQChatBaseCell* ZQChatBoxView::viewForRow(int row) {
    const Row& model = m_chatData.at(row);
    ZQChatBaseCell* cell = m_chatTableView->makeViewWithIdentifier(model->cellIdnString());
    if (!cell)
        cell = model->makeTableCellView();
    if (cell)
        cell->configModel(*model, m_user.userId());
    return cell;
}

void ZQChatBoxView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    // Shows as the line between the messages and the input.
    QPainter painter(this);
    // Fills the whole box, but the children cover all except the one-pixel row at y 380.
    painter.fillRect(rect(), ZQColor::colorWithRGB(98, 104, 109));
}

void ZQChatBoxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// The box moves under the pointer, so its own coordinates would shift during a drag; the parent's
// stay still. Callers check first that there is a parent.
QPointF ZQChatBoxView::pointerInSuperview(const QMouseEvent* event) const {
    return parentWidget()->mapFromGlobal(event->globalPosition());
}

void ZQChatBoxView::mousePressEvent(QMouseEvent* event) {
    // Only the title bar moves the box: a press on the messages or the input
    // area that no control takes is not a drag.
    m_dragging = event->button() == Qt::LeftButton && parentWidget() &&
                 m_topBar->geometry().contains(event->position().toPoint());
    if (!m_dragging) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_lastMovePoint = pointerInSuperview(event);
    event->accept();
}

void ZQChatBoxView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !parentWidget() || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF point = pointerInSuperview(event);
    // With the box at (100, 50), a pointer step from (120, 60) to (125, 58) asks for (105, 48).
    const QPointF origin = QPointF(pos()) + (point - m_lastMovePoint);
    const QSize bounds = parentWidget()->size();
    // A step that would pass any edge is dropped whole, not shortened to fit.
    if (origin.x() >= 0 && origin.y() >= 0 && origin.x() + width() <= bounds.width() &&
        origin.y() + height() <= bounds.height())
        move(origin.toPoint());
    // Updated for refused steps too, so the next step is measured from the pointer's latest place.
    m_lastMovePoint = point;
    event->accept();
}
