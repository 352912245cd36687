/*
 * Builds the help form under an anchor, collects the user's choices and hands the helper one JSON
 * ticket. `showAtRect` builds the sections from top to bottom, each placed by the geometry of the
 * one before, so their order matters. Row clicks go through tags to indexes in `m_problems` and
 * `m_users` and update the ticked ids and the chosen user, which together decide whether the
 * submit button works. A submit click only starts a timer; `submit` then reads the form and sends
 * it. `dismiss` sends a waiting ticket early and ends the panel's life.
 */
#include "ZQNHelpView.h"

#include "ZQNHelpChooseControl.h"
#include "ZQNTextView.h"
#include "ZQNTitleControlItem.h"
#include "classroom/context/ZQClassroomContext.h"
#include "panels/ZQPanelText.h"
#include "panels/settings/ZQNContainerView.h"
#include "panels/settings/ZQNCusControlItem.h"
#include "session/ZQUserManager.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int HelpInset = 12;
constexpr int HelpTitleFontSize = 13;
constexpr int ListHeight = 128;
constexpr int RowHeight = 32;
// Rows are 32 high, so a step of 34 leaves 2 pixels of the list's background between two problems.
constexpr int ProblemStep = 34;
constexpr int ControlHeight = 32;
constexpr int DetailsHeight = 64;
// Holds 10 pixels above the list, the list's 128 and 16 below it.
constexpr int UserListHeight = 154;
constexpr int UserListTop = 10;

QColor helpPanelColor() {
    return ZQColor::colorWithRGB(19, 22, 26);
}
QColor borderColor() {
    return ZQColor::colorWithRGB(204, 203, 203);
}
QColor rowHoverColor() {
    return QColor(255, 255, 255, qRound(0.2 * 255));
}

QScrollArea* makeList(QWidget* parent, const QColor& background) {
    auto* list = new QScrollArea(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The document keeps the size its builder gives it, so one taller than the viewport scrolls
    // instead of being squeezed.
    list->setWidgetResizable(false);
    QPalette palette = list->viewport()->palette();
    palette.setColor(QPalette::Window, background);
    list->viewport()->setPalette(palette);
    list->viewport()->setAutoFillBackground(true);
    return list;
}

} // namespace

ZQNHelpView::ZQNHelpView(const ZQUserManager& user, const ZQClassroomContext& context, QWidget* parent,
                         ZQTimerSource& timers)
    : QWidget(parent)
    , m_user(user)
    , m_context(context)
    , m_timers(timers) {
    setProperty("flipped", true);
}

ZQNHelpView::~ZQNHelpView() {
    // The waiting callback calls `submit` on this panel, so it must not outlive it.
    if (m_pendingSubmit)
        m_timers.cancel(m_pendingSubmit);
}

// Hangs the panel below the anchor with their right edges in line: an anchor with right 800 and
// bottom 40 puts the panel at x 540, y 40. A second call only replaces the completion block; the
// panel is neither moved nor built again.
void ZQNHelpView::showAtRect(const QRectF& anchor, std::function<void()> completionBlock) {
    m_completionBlock = std::move(completionBlock);
    if (m_contentView)
        return;
    m_contentView = new ZQNContainerView(this);
    m_contentView->setBackgroundColor(helpPanelColor());
    m_contentView->setBorder(1, borderColor());
    m_contentView->setGeometry(
        QRectF(anchor.right() - PanelSize.width(), anchor.bottom(), PanelSize.width(), PanelSize.height())
            .toRect());

    // The problem list must exist before the request goes out, because the helper may answer at
    // once and `loadProblem` drops an answer that finds no list. The submit button may still be
    // missing then, which `changeCommitBtnStatus` allows for.
    buildProblemSection();
    if (ZQNHelperProtocol* helper = this->helper())
        helper->loadProblemsRequest();
    buildUserSection();
    buildDetailsSection();
    buildUserList();
    // Shown whole once built, so every part shows with it.
    m_contentView->show();
}

QLabel* ZQNHelpView::addSectionTitle(const QString& key, int top) {
    QLabel* title = Math::labelWithString(ZQLocalize::helpTitle(m_user, key), m_contentView);
    title->setFont(ZQFont::system(HelpTitleFontSize, QFont::Bold));
    PanelText::setColor(title, Qt::white);
    // The label takes its natural size first, since the next call reads its width and height.
    // Wider titles are capped at 260 - 24 = 236.
    title->adjustSize();
    title->setGeometry(HelpInset, top, qMin(title->width(), PanelSize.width() - 2 * HelpInset),
                       title->height());
    return title;
}

void ZQNHelpView::buildProblemSection() {
    QLabel* title = addSectionTitle(QStringLiteral("Help_Problem_Type"), 18);
    m_tmpSC = makeList(m_contentView, helpPanelColor());
    // `QRect::bottom()` is the last row inside the rectangle, so 1 is added to reach the first row
    // below it before the gap of 4. The other sections are placed the same way.
    m_tmpSC->setGeometry(0, title->geometry().bottom() + 1 + 4, PanelSize.width(), ListHeight);
    // The lambda reads the member when the list scrolls, so it works on the current rows even
    // after `loadProblem` has replaced them.
    connect(m_tmpSC->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { resetRows(m_problemItems); });
}

void ZQNHelpView::loadProblem(const QList<ZQMHelpProsModel>& problems) {
    if (!m_tmpSC)
        return;
    m_problems = problems;
    // These pointers go before `setWidget` deletes the old rows, as a scroll signal during the
    // swap walks this list.
    m_problemItems.clear();
    auto* document = new ZQNContainerView;
    // Five problems make a document 170 high, which scrolls in the list's 128; three make 102 and
    // fit.
    document->resize(PanelSize.width(), ProblemStep * int(problems.size()));
    const QPixmap normal = Math::imageByName(QStringLiteral("help_select_icon"), ZQBundle::framework());
    const QPixmap selected = Math::imageByName(QStringLiteral("help_selected_icon"), ZQBundle::framework());
    for (int i = 0; i < problems.size(); ++i) {
        ZQNCusControlItem* row = ZQNCusControlItem::zq_cusItemWithNormalImage(
            normal, problems.at(i).showContent(m_user), QPixmap(), rowHoverColor());
        row->setParent(document);
        row->setSelImg(selected);
        row->setSelColor(Qt::transparent);
        row->setType(1);
        row->setTarget(this, [this](ZQNCusControlItem* sender) { problemClick(sender); });
        // The tag carries the row's index: the fourth problem gets 103, and `problemClick`
        // subtracts 100 to get 3 back.
        row->setTag(FirstProblemTag + i);
        row->setGeometry(0, ProblemStep * i, PanelSize.width(), RowHeight);
        row->configUI();
        m_problemItems.append(row);
    }
    // The list's old document and its rows go with it.
    m_tmpSC->setWidget(document);
    // The list's own background shows between the rows.
    document->setAutoFillBackground(false);
    // A widget given to a scroll area that is already visible stays hidden until it is shown
    // explicitly, as happens when the problems arrive after the panel has opened.
    document->show();
    // Ticks of a list that is replaced no longer stand for anything shown.
    m_flagProblems.clear();
    // With no ticks left this turns the submit button off, even if a user is already chosen.
    changeCommitBtnStatus();
}

void ZQNHelpView::buildUserSection() {
    m_userTitle = addSectionTitle(QStringLiteral("Who_The_Problem"), m_tmpSC->geometry().bottom() + 1 + 14);
    m_chooseView = new ZQNHelpChooseControl(
        ZQLocalize::helpTitle(m_user, QStringLiteral("Help_CheckBoxList_Default")), m_contentView);
    m_chooseView->setBorder(1, borderColor());
    m_chooseView->setGeometry(HelpInset, m_userTitle->geometry().bottom() + 1 + 12,
                              PanelSize.width() - 2 * HelpInset, ControlHeight);
    connect(m_chooseView, &ZQNHelpChooseControl::clicked, this, &ZQNHelpView::chooseClick);
}

void ZQNHelpView::buildDetailsSection() {
    QLabel* title =
        addSectionTitle(QStringLiteral("Help_Details"), m_chooseView->geometry().bottom() + 1 + 18);
    m_detailBox = new ZQNContainerView(m_contentView);
    m_detailBox->setBorder(1, borderColor());
    m_detailBox->setGeometry(HelpInset, title->geometry().bottom() + 1 + 12,
                             PanelSize.width() - 2 * HelpInset, DetailsHeight);
    m_detailTxtView = new ZQNTextView(ZQLocalize::helpTitle(m_user, QStringLiteral("Help_Note")),
                                      MaxDetailsLength, m_detailBox);
    m_detailTxtView->setFrameShape(QFrame::NoFrame);
    m_detailTxtView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailTxtView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_detailTxtView->setFont(ZQFont::system(13));
    QPalette palette = m_detailTxtView->palette();
    palette.setColor(QPalette::Base, helpPanelColor());
    palette.setColor(QPalette::Text, Qt::white);
    m_detailTxtView->setPalette(palette);
    // Inside the box's border.
    m_detailTxtView->setGeometry(m_detailBox->rect().adjusted(1, 1, -1, -1));

    m_commitBtn =
        new ZQNTitleControlItem(ZQLocalize::helpTitle(m_user, QStringLiteral("Help_Submit")), m_contentView);
    m_commitBtn->setNorColor(ZQColor::colorWithRGB(59, 130, 255));
    m_commitBtn->setDisableColor(ZQColor::colorWithRGB(137, 139, 141));
    // This comes after both colours: `setNorColor` paints the normal colour at once and
    // `setDisableColor` paints nothing, so only this call gives the button its disabled look.
    m_commitBtn->setCanClick(false);
    m_commitBtn->setGeometry(HelpInset, m_detailBox->geometry().bottom() + 1 + 18,
                             PanelSize.width() - 2 * HelpInset, ControlHeight);
    connect(m_commitBtn, &ZQNTitleControlItem::clicked, this, &ZQNHelpView::commitClick);
}

void ZQNHelpView::buildUserList() {
    ZQNHelperProtocol* helper = this->helper();
    // The participants are read once, when the panel is built. The rows' tags are indexes into
    // this copy, so its order must not change afterwards. Without a helper the list is empty and
    // no user can be chosen.
    m_users = helper ? helper->allUsers() : QList<ZQRoomUser>();

    m_userView = new ZQNContainerView(m_contentView);
    m_userView->setBackgroundColor(ZQColor::colorWithRGB(43, 43, 43));
    m_userView->setGeometry(HelpInset, m_chooseView->geometry().bottom() + 1,
                            PanelSize.width() - 2 * HelpInset, UserListHeight);
    m_userView->hide();
    // The box opens over the details section, which was built earlier in the same parent, so it
    // has to be on top of it.
    m_userView->raise();

    m_userScrollView = makeList(m_userView, ZQColor::colorWithRGB(43, 43, 43));
    m_userScrollView->setGeometry(0, UserListTop, m_userView->width(), ListHeight);
    connect(m_userScrollView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { resetRows(m_userItems); });

    auto* document = new ZQNContainerView;
    // Four users fill the visible 128 pixels exactly; a fifth makes the document 160 high and the
    // list scrolls.
    document->resize(m_userView->width(), RowHeight * int(m_users.size()));
    for (int i = 0; i < m_users.size(); ++i) {
        const ZQRoomUser& user = m_users.at(i);
        // Role 1 is marked "(t)" and every other role "(s)". The mark is only in the row: the
        // header later shows the bare username.
        const QString title =
            user.username + (user.role == 1 ? QStringLiteral("(t)") : QStringLiteral("(s)"));
        ZQNCusControlItem* row =
            ZQNCusControlItem::zq_cusItemWithNormalImage(QPixmap(), title, QPixmap(), rowHoverColor());
        row->setParent(document);
        row->setType(0);
        row->setTarget(this, [this](ZQNCusControlItem* sender) { userClick(sender); });
        row->setTag(FirstUserTag + i);
        row->setGeometry(0, RowHeight * i, PanelSize.width(), RowHeight);
        row->configUI();
        m_userItems.append(row);
    }
    m_userScrollView->setWidget(document);
    // `setWidget` turns background filling on for its widget, so turning it off has to come
    // afterwards.
    document->setAutoFillBackground(false);
}

void ZQNHelpView::resetRows(const QList<ZQNCusControlItem*>& rows) {
    for (ZQNCusControlItem* row : rows)
        row->resetStatus();
}

void ZQNHelpView::problemClick(ZQNCusControlItem* item) {
    const qsizetype index = item->tag() - FirstProblemTag;
    // The tag is checked against the current problems before it is used as an index.
    if (index < 0 || index >= m_problems.size())
        return;
    item->setSelected(!item->isSelected());
    const QString problemId = m_problems.at(index).problemId;
    // Ids keep the order of ticking: ticking a, b, c and then unticking b leaves a, c, and ticking
    // b again puts it last.
    if (item->isSelected())
        m_flagProblems.append(problemId);
    else
        m_flagProblems.removeOne(problemId);
    changeCommitBtnStatus();
}

void ZQNHelpView::chooseClick() {
    m_chooseView->setSelected(!m_chooseView->selected());
    // The list's visibility follows the header's state, so the arrow and the list can't disagree
    // after a click.
    m_userView->setVisible(m_chooseView->selected());
}

void ZQNHelpView::userClick(ZQNCusControlItem* item) {
    // The list closes before anything else is checked, so clicking the user already chosen also
    // closes it and keeps the choice. Closing first also means the new name appears in the
    // header's closed colour.
    m_chooseView->setSelected(false);
    m_userView->hide();
    if (item == m_flagUserItem)
        return;
    const qsizetype index = item->tag() - FirstUserTag;
    if (index < 0 || index >= m_users.size())
        return;
    item->setSelected(true);
    // There is no earlier row on the first choice. Later the old row loses its mark, so one user
    // at most is marked.
    if (m_flagUserItem)
        m_flagUserItem->setSelected(false);
    m_flagUserItem = item;
    m_flagSelUser = m_users.at(index);
    m_chooseView->setSelTitle(m_flagSelUser->username);
    changeCommitBtnStatus();
}

// A ticket needs a chosen user and at least one problem; the details may stay empty. Each change
// to either choice has to end in this call, or the button keeps its old state.
void ZQNHelpView::changeCommitBtnStatus() {
    if (m_commitBtn)
        m_commitBtn->setCanClick(m_flagSelUser.has_value() && !m_flagProblems.isEmpty());
}

void ZQNHelpView::commitClick() {
    // Each click restarts the wait: clicks at 0, 200 and 400 ms give one ticket at 700 ms.
    if (m_pendingSubmit)
        m_timers.cancel(m_pendingSubmit);
    m_pendingSubmit = m_timers.start(this, SubmitDelayMs, false, [this] { submit(); });
}

void ZQNHelpView::submit() {
    // Cleared before the helper is called, because the helper may dismiss the panel from inside
    // `sendOrderWith`. `dismiss` then finds nothing waiting and doesn't send the ticket again.
    m_pendingSubmit = 0;
    // The ticket is built now and not at the click, so details typed during the wait are included.
    // If the helper is gone, the ticket is dropped.
    if (ZQNHelperProtocol* helper = this->helper())
        helper->sendOrderWith(ticket());
    // `dismiss` may ask for deletion as well; repeated requests still delete the object once.
    if (m_dismissed)
        deleteLater();
}

// Reads the form as it stands. `requesterId` is the user filling it in, while `questionAccountId`
// and `role` describe the participant who was picked. The classroom's id is sent under two keys,
// and `problemIds` keeps the order of ticking.
QJsonObject ZQNHelpView::ticket() const {
    const QString classroomId = m_context.classroomId();
    const ZQRoomUser user = m_flagSelUser.value_or(ZQRoomUser());
    return {
        {QStringLiteral("accountType"), m_user.isTeacher() ? QStringLiteral("1") : QStringLiteral("2")},
        {QStringLiteral("classroomId"), classroomId},
        {QStringLiteral("comments"), m_detailTxtView->toPlainText()},
        {QStringLiteral("objectId"), classroomId},
        {QStringLiteral("requesterId"), QString::number(m_user.userId())},
        {QStringLiteral("problemIds"), QJsonArray::fromStringList(m_flagProblems)},
        {QStringLiteral("questionAccountId"), QString::number(user.userid)},
        {QStringLiteral("equipmentName"), QStringLiteral("Mac")},
        {QStringLiteral("type"), 0},
        {QStringLiteral("courseType"), 0},
        {QStringLiteral("role"), qint64(user.role)},
    };
}

void ZQNHelpView::dismiss() {
    if (m_completionBlock)
        m_completionBlock();
    // Deletion waits for the event loop, so the panel is hidden now to disappear at once.
    hide();
    m_dismissed = true;
    // A ticket still waiting for the clicks to settle goes out now: no click
    // can come any more. The panel then goes at once, so that the classroom
    // window, which holds it weakly, opens a new one on the next help click
    // rather than taking the old one for open.
    if (m_pendingSubmit) {
        // `submit` clears the id without stopping the timer. Left running, the timer could send a
        // second ticket, and the destructor would no longer know what to cancel.
        m_timers.cancel(m_pendingSubmit);
        submit();
    }
    deleteLater();
}

void ZQNHelpView::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from passing on to the parent widget below the overlay.
    event->accept();
    const QPoint point = event->position().toPoint();
    // Presses that the panel's own parts leave unhandled also arrive here, so the point is tested
    // against the visible children. Their geometry is in this widget's coordinates, as the event's
    // position is.
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (view && !view->isHidden() && view->geometry().contains(point))
            return;
    }
    dismiss();
}
