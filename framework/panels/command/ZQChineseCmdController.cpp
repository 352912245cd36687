/*
 * Builds the command panel from a fixed table of commands and the list of recipients, and turns a
 * click on a command into one delegate call. Clicks on a recipient end in selectUserItem, which
 * moves the single selection kept in m_currentUserItem; clicks on a command end in selectCmd,
 * which reads that selection, reports to the delegate and closes through cancleBtnClick. Tags link
 * the items back to the data: a recipient's tag gives its place in m_students, a command's tag its
 * number.
 */
#include "ZQChineseCmdController.h"

#include "ZQChineseCmdItem.h"
#include "panels/ZQPanelText.h"
#include "panels/chat/ZQChatContentView.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

constexpr int CommandTitleInset = 14;
constexpr int CommandTitleFontSize = 13;

// The commands in the order they are made: text key and frame in the panel.
struct CommandSpec {
    const char* key;
    QRect frame;
};
// The place in this table sets the number a command reports, so reordering entries changes what
// the delegate receives. It is not the order on screen: ChineseCmd_loudly is number 7 but sits at
// y 344, below numbers 8 and 9 at 206 and 288.
const CommandSpec Commands[] = {
    {"ChineseCmd_mouse", {60, 124, 370, 36}},   {"ChineseCmd_listen", {60, 180, 370, 36}},
    {"ChineseCmd_English", {60, 236, 370, 36}}, {"ChineseCmd_sit", {60, 292, 370, 36}},
    {"ChineseCmd_voice", {60, 348, 370, 36}},   {"ChineseCmd_camera", {480, 124, 370, 62}},
    {"ChineseCmd_loudly", {480, 344, 370, 36}}, {"ChineseCmd_wait", {480, 206, 370, 62}},
    {"ChineseCmd_answer", {480, 288, 370, 36}},
};

QColor itemColor() {
    return ZQColor::colorWithRGB(69, 79, 90);
}
QColor activeColor() {
    return ZQColor::colorWithRGB(59, 130, 255);
}

// The panel's own background under its title bar and buttons.
class PanelView : public QWidget {
public:
    explicit PanelView(QWidget* parent)
        : QWidget(parent) {
        setProperty("flipped", true);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ZQColor::colorWithRGB(59, 66, 72));
        setPalette(palette);
    }
};

} // namespace

ZQChineseCmdController::ZQChineseCmdController(const QList<ZQRoomUser>& students, const ZQRoleSource& role)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_role(role) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    // The entry for everyone goes in first, so it takes index 0 and tag 777, and the list is never
    // empty.
    ZQRoomUser all;
    all.userid = 0;
    all.username = QStringLiteral("All");
    m_students.append(all);
    m_students.append(students);

    // The content must exist before a resize event arrives, because resizeEvent moves
    // m_contentView without a check.
    viewDidLoad();
    resize(PanelWidth, PanelHeight);
}

void ZQChineseCmdController::viewDidLoad() {
    m_contentView = new PanelView(this);
    m_contentView->resize(PanelWidth, PanelHeight);
    addTitleBar();
    addUserItems();
    addCmdItems();
}

void ZQChineseCmdController::addTitleBar() {
    m_titleBar = new ZQChatContentView(m_contentView);
    m_titleBar->setBackgroundColor(ZQColor::colorWithRGB(19, 22, 26));
    m_titleBar->setGeometry(0, 0, PanelWidth, BarHeight);

    m_titleLabel =
        Math::labelWithString(ZQLocalize::chatTitle(m_role, QStringLiteral("ChineseCmd_Title")), m_titleBar);
    Math::zq_setFontSize(m_titleLabel, CommandTitleFontSize);
    PanelText::setColor(m_titleLabel, Qt::white);
    m_titleLabel->adjustSize();
    m_titleLabel->move(CommandTitleInset, (BarHeight - m_titleLabel->height()) / 2);

    m_closeButton =
        Math::buttonWithImageName(QStringLiteral("close_icon"), ZQBundle::framework(), m_titleBar);
    const QSize closeSize = m_closeButton->iconSize();
    m_closeButton->setGeometry(PanelWidth - CommandTitleInset - closeSize.width(),
                               (BarHeight - closeSize.height()) / 2, closeSize.width(), closeSize.height());
    Math::addTarget(m_closeButton, this, [this] { cancleBtnClick(); });
}

void ZQChineseCmdController::addUserItems() {
    const int count = int(m_students.size());
    // The All entry keeps count above 0. The division drops the fraction: with three students, 910
    // / 4 gives 227 and the row ends 2 pixels short of the right edge.
    const int width = PanelWidth / count;
    for (int i = 0; i < count; ++i) {
        auto* item = new ZQChineseCmdItem(m_students.at(i).username, m_contentView);
        item->setGeometry(i * width, BarHeight, width, BarHeight);
        item->setTag(FirstUserTag + i);
        item->setNormalColor(itemColor());
        QColor highlight = activeColor();
        highlight.setAlphaF(0.8);
        item->setHighlightColor(highlight);
        item->setSelectColor(activeColor());
        item->setHoverColor(activeColor());
        connect(item, &ZQChineseCmdItem::clicked, this, [this, item] { selectUserItem(item); });
        m_userItems.append(item);
        if (i == 0) {
            // Selecting comes after the colours: setNormalColor paints at once and would cover the
            // select colour, which must itself be set to be shown.
            item->setZq_selected(true);
            m_currentUserItem = item;
        }
    }
}

void ZQChineseCmdController::addCmdItems() {
    // Tags run from 889 to 897; selectCmd takes 888 off again to get 1 to 9.
    int tag = CmdTagBase + 1;
    for (const CommandSpec& command : Commands) {
        auto* item =
            new ZQChineseCmdItem(ZQLocalize::chatTitle(m_role, QLatin1String(command.key)), m_contentView);
        item->setGeometry(command.frame);
        item->setTag(tag++);
        item->setNormalColor(itemColor());
        item->setHighlightColor(activeColor());
        item->setHoverColor(activeColor());
        connect(item, &ZQChineseCmdItem::clicked, this, [this, item] { selectCmd(item); });
        m_cmdItems.append(item);
    }
}

void ZQChineseCmdController::selectUserItem(ZQChineseCmdItem* item) {
    if (!item)
        return;
    // A second click on the current recipient does not clear it, so one recipient stays chosen.
    if (item == m_currentUserItem) {
        item->setZq_selected(true);
        return;
    }
    if (m_currentUserItem)
        m_currentUserItem->setZq_selected(false);
    item->setZq_selected(true);
    m_currentUserItem = item;
}

void ZQChineseCmdController::selectCmd(ZQChineseCmdItem* item) {
    if (!item)
        return;
    const qint64 cmdId = item->tag() - CmdTagBase;
    // Tag 779 gives index 2, the second student after All. With no current item, or an index
    // outside the list, the command goes out with user id 0.
    const qsizetype index = m_currentUserItem ? m_currentUserItem->tag() - FirstUserTag : 0;
    const qint64 studentId =
        index >= 0 && index < m_students.size() ? qint64(m_students.at(index).userid) : qint64(0);
    if (ZQChineseCmdDelegate* delegate = cmdDelegate())
        delegate->afterSelectCmdWithCmdId(cmdId, item->title(), studentId);
    cancleBtnClick();
}

// Does nothing without a host, which is held weakly and may be gone.
void ZQChineseCmdController::cancleBtnClick() {
    if (m_preVC)
        Presentation::dismissController(m_preVC, this);
}

void ZQChineseCmdController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The content keeps its size and is centred: in a window 1110 wide it starts at x = 100.
    m_contentView->move((width() - PanelWidth) / 2, (height() - PanelHeight) / 2);
}
