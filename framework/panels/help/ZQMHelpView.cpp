/*
 * Assembles the help form and turns its input into a JSON ticket. setHelper builds the form,
 * loadProblem then fills in the problem list, and showAtPoint places the form and fades it in; a
 * loadProblem before the build does nothing. Callbacks from the problem and user lists set two
 * flags that together enable the submit button. Its click has ticket() read the fields and passes
 * the result to the helper.
 */
#include "ZQMHelpView.h"

#include "ZQMCusTitleView.h"
#include "ZQMFeedView.h"
#include "ZQMHelpPalette.h"
#include "ZQMQuestionView.h"
#include "ZQMTxtViewPlacer.h"
#include "session/ZQUserManager.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QLabel>
#include <QPropertyAnimation>

using namespace ZQMHelpPalette;

ZQMHelpView::ZQMHelpView(const ZQUserManager& user, QWidget* parent)
    : ZQMHelpContentView(parent)
    , m_user(user) {
    resize(300, 606);
    setBackground(this, Dark);
}

void ZQMHelpView::build() {
    // A second setHelper changes the helper but keeps the form, with the user list taken from the
    // first one.
    if (m_contentView)
        return;
    m_contentView = new ZQMHelpContentView(this);
    m_contentView->setGeometry(0, 10, 300, 596);
    auto* arrow = new QLabel(this);
    arrow->setScaledContents(true);
    arrow->setPixmap(Math::imageByName(QStringLiteral("settingArrow"), ZQBundle::framework()));
    // The arrow fills the 10 px above the content, centred on x = 150 (142 + 16 / 2), the same
    // offset showAtPoint uses.
    arrow->setGeometry(142, 0, 16, 10);

    ZQNHelperProtocol* helper = this->helper();
    // Without a helper the form is still built, with no users to pick.
    m_feedView = new ZQMFeedView(helper ? helper->allUsers() : QList<ZQRoomUser>(), m_contentView);
    m_feedView->setGeometry(ZQMFeedView::ClosedFrame);
    m_feedView->setSelBlock([this] {
        // Never goes back to false: a pick can be replaced by another user but not cleared.
        m_haveSelFeed = true;
        changeCommitBtnStatus();
    });

    sectionTitle(QStringLiteral("备注"), QRect(20, 373, 130, 25), m_contentView);
    m_remarkView = new ZQMTxtViewPlacer(m_contentView);
    m_remarkView->setGeometry(20, 407, 260, 100);
    m_remarkView->setFrameShape(QFrame::NoFrame);
    m_remarkView->setFont(ZQFont::system(16));
    setTextColour(m_remarkView, GreyText);
    setBackground(m_remarkView->viewport(), Row);
    setBackground(m_remarkView, Row);
    connect(m_remarkView, &QPlainTextEdit::textChanged, this, &ZQMHelpView::updateLimit);

    m_limitLabel = Math::labelWithString(QStringLiteral("0/400"), m_contentView);
    Math::zq_setFontSize(m_limitLabel, 12);
    setTextColour(m_limitLabel, GreyText);
    m_limitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Lies over the lower right corner of the remark field and stacks above it because it is
    // created later.
    m_limitLabel->setGeometry(220, 485, 55, 17);

    auto* line = new QWidget(m_contentView);
    setBackground(line, Hover);
    line->setGeometry(0, 527, 300, 1);

    m_commitBtn = new ZQMCusTitleView(QRect(20, 548, 260, 38), nullptr);
    m_commitBtn->setNormalTitleColor(QColor(232, 232, 246));
    m_commitBtn->setTitleFont(ZQFont::system(16));
    m_commitBtn->setNormalBackColor(Row);
    m_commitBtn->setNormalCornerRadius(4);
    m_commitBtn->setTitleString(QStringLiteral("提交"));
    m_commitBtn->setEnabled(false);
    m_commitBtn->setParent(m_contentView);
    connect(m_commitBtn, &QAbstractButton::clicked, this, &ZQMHelpView::sendHelp);
    // Children added to a form already on screen stay hidden until shown. Only direct children are
    // shown here, because a recursive pass would also open the feed view's hidden list.
    for (QWidget* view : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        view->show();
    for (QWidget* view : m_contentView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        view->show();
    // When open, the feed view reaches down to y = 526 and has to cover the remark heading and
    // field.
    m_feedView->raise();
}

void ZQMHelpView::loadProblem(const QList<ZQMHelpProsModel>& problems) {
    if (!m_contentView)
        return;
    delete m_quesView;
    m_quesView = new ZQMQuestionView(problems, m_contentView);
    m_quesView->setGeometry(0, 0, 300, 256);
    m_quesView->setSelBlock([this](bool any) {
        m_haveSelProblem = any;
        changeCommitBtnStatus();
    });
    m_quesView->show();
    // The open user list hangs over the problems.
    m_feedView->raise();
}

void ZQMHelpView::changeCommitBtnStatus() {
    const bool enabled = m_haveSelFeed && m_haveSelProblem;
    m_commitBtn->setEnabled(enabled);
    // updateBackColor also returns the button to the normal state, so the new colour shows at
    // once.
    m_commitBtn->updateBackColor(enabled ? Selected : Row);
}

void ZQMHelpView::updateLimit() {
    // The text view itself refuses an edit past the limit.
    m_limitLabel->setText(QStringLiteral("%1/400").arg(m_remarkView->toPlainText().size()));
}

void ZQMHelpView::sendHelp() {
    // sendHelp is public and can be called without a click, so it checks the button itself, also
    // for a form not yet built.
    if (!m_commitBtn || !m_commitBtn->isEnabled())
        return;
    if (ZQNHelperProtocol* helper = this->helper())
        helper->sendOrderWith(ticket());
}

// Needs the built form, since it reads the feed and remark views without a null check. Ids and
// codes go out as strings, and the classroom id fills both classroomId and objectId.
QJsonObject ZQMHelpView::ticket() const {
    ZQNHelperProtocol* helper = this->helper();
    const QString classroomId = helper ? helper->userClassroomID() : QString();
    // Falls back to a default ZQRoomUser when the selector's id matches nobody.
    const ZQRoomUser user = m_feedView->selUser().value_or(ZQRoomUser());
    const QStringList problems = m_quesView ? m_quesView->selQues() : QStringList();
    return {
        {QStringLiteral("accountType"), m_user.isTeacher() ? QStringLiteral("1") : QStringLiteral("2")},
        {QStringLiteral("classroomId"), classroomId},
        {QStringLiteral("comments"), m_remarkView->toPlainText()},
        {QStringLiteral("courseType"), QStringLiteral("0")},
        {QStringLiteral("objectId"), classroomId},
        {QStringLiteral("type"), QStringLiteral("0")},
        {QStringLiteral("requesterId"), QString::number(m_user.userId())},
        {QStringLiteral("problemIds"), QJsonArray::fromStringList(problems)},
        {QStringLiteral("role"), QString::number(user.role)},
        {QStringLiteral("questionAccountId"), QString::number(user.userid)},
        {QStringLiteral("equipmentName"), QStringLiteral("Mac")},
    };
}

void ZQMHelpView::showAtPoint(const QPointF& point) {
    // The point is in the parent's coordinates and becomes the form's top centre: (400, 50) puts
    // the 300 px wide form at (250, 50).
    move(QPointF(point.x() - 150, point.y()).toPoint());
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0.1);
    // The widget takes ownership of the effect and deletes an earlier one together with its
    // animation, so reopening restarts the fade.
    setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(FadeInMs);
    animation->setStartValue(0.1);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZQMHelpView::dismiss() {
    QWidget* host = parentWidget();
    // The host must itself sit in a parent. After a dismissal it no longer does, so a second call
    // before the deletion does nothing.
    if (!host || !host->parentWidget())
        return;
    // Called from the submit button's click handler too: the views go later.
    host->hide();
    host->setParent(nullptr);
    host->deleteLater();
}
