/*
 * Runs the chat box inside a larger room widget with a logged-in teacher, feeding it rows through
 * addChatData() and user input through synthetic key and mouse events. Sent texts and hides arrive
 * at a recording delegate, and the test then plays the sender by reporting the outcome with
 * sendTxtMsgSuccess(). Rows are models, while cells exist only for rows near the visible part, so
 * a test scrolls to a row before asking for its cell. Row heights, in contrast, can be read from
 * the table without a cell.
 */
#include "panels/chat/ZQChatBoxView.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "TextFit.h"
#include "ZQTestEnvironment.h"
#include "panels/ZQPanelText.h"
#include "panels/chat/ZQChatContentCell.h"
#include "panels/chat/ZQChatContentModel.h"
#include "panels/chat/ZQChatContentView.h"
#include "panels/chat/ZQChatInputView.h"
#include "panels/chat/ZQChatTimeCell.h"
#include "panels/chat/ZQChatTimeModel.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQWrapLabel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Larger than 32 bits on purpose: cut to 32 bits it becomes 705032704, which one test uses as
// somebody else's id.
constexpr quint64 OwnId = 5000000000ULL;

// Keeps each text handed over for sending and counts the hides, so a test can tell one call from
// two. It does not answer a send; the test does that itself.
class RecordingChatDelegate : public QObject, public ZQChatBoxDelegate {
public:
    void sendTxtMsg(const QString& text) override { sent.append(text); }
    void hideChatView() override { ++hides; }
    QStringList sent;
    int hides = 0;
};

ZQChatBoxView::Row message(qint64 userId, const QString& content,
                           const QString& name = QStringLiteral("Amy")) {
    auto model = std::make_shared<ZQChatContentModel>();
    model->userId = userId;
    model->content = content;
    model->userName = name;
    return model;
}

// Converted to QImage because that type compares by pixels, which lets a test match a shown
// picture against the named one.
QImage imageNamed(const char* name) {
    return Math::imageByName(QLatin1String(name), ZQBundle::framework()).toImage();
}

// Draws the icon at the size the button uses, so the result can be compared with imageNamed().
QImage shownImage(const QPushButton* button) {
    return button->icon().pixmap(button->iconSize()).toImage();
}

// The box in the classroom view, shown, with a logged-in teacher.
class ChatBox : public ::testing::Test {
protected:
    // The login comes first because the box is constructed with the user manager. The room owns
    // the box, and showing the room last shows the box with it.
    void SetUp() override {
        env.login(OwnId, ZQUserManager::Teacher);
        room.resize(1000, 800);
        box = new ZQChatBoxView(env.user, &room);
        box->setChatDelegate(&delegate);
        box->move(300, 150);
        room.show();
    }
    // Gives null when the row has no cell at the moment, as for a row scrolled far away, or when
    // its cell is not a message cell.
    QLabel* textOfRow(int row) const {
        auto* cell = qobject_cast<ZQChatContentCell*>(box->chatTableView()->viewAtRow(row));
        return cell ? cell->textLabel() : nullptr;
    }
    // A drag step of the pointer, over the title bar, to a point of the classroom view.
    void dragTo(QPoint inRoom, QEvent::Type type = QEvent::MouseMove) {
        const QPointF global = room.mapToGlobal(QPointF(inRoom));
        // The bar moves along with the box, so its local position is worked out anew from the
        // global one at each step. A fixed local point would drift as soon as the box had moved.
        QWidget* bar = box->topBar();
        QMouseEvent event(type, bar->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &event);
    }

    // Destroyed last, after the room and the box in it, which was constructed with this
    // environment's user.
    ZQTestEnvironment env;
    RecordingChatDelegate delegate;
    QWidget room;
    ZQChatBoxView* box = nullptr;
};

TEST_F(ChatBox, LaysOutItsParts) {
    EXPECT_EQ(box->size(), QSize(400, 500));
    EXPECT_EQ(box->topBar()->geometry(), QRect(0, 0, 400, 32));
    EXPECT_EQ(box->hideBtn()->geometry(), QRect(368, 0, 32, 32));
    EXPECT_EQ(box->msgLabel()->x(), 14);
    // Ends at 32 + 348 = 380, while the input area starts at 381, which leaves a line of one pixel
    // between them. The input area then fills the box: 381 + 119 = 500.
    EXPECT_EQ(box->chatTableView()->geometry(), QRect(0, 32, 400, 348));
    EXPECT_EQ(box->inputContentView()->geometry(), QRect(0, 381, 400, 119));
    EXPECT_EQ(box->msgInputView()->geometry(), QRect(0, 0, 400, 80));
    // Measured within the input area. 326 + 60 = 386 leaves 14 to the right edge, the same margin
    // the title has on the left.
    EXPECT_EQ(box->sendBtn()->geometry(), QRect(326, 79, 60, 26));
}

TEST_F(ChatBox, TheSendButtonFollowsWhetherThereIsText) {
    EXPECT_FALSE(box->sendBtn()->isEnabled());
    EXPECT_EQ(shownImage(box->sendBtn()), imageNamed("sent_disable"));
    box->msgInputView()->setFocus();
    QTest::keyClick(box->msgInputView(), Qt::Key_H);
    EXPECT_TRUE(box->sendBtn()->isEnabled());
    EXPECT_EQ(shownImage(box->sendBtn()), imageNamed("sent_click"));
    QTest::keyClick(box->msgInputView(), Qt::Key_Backspace);
    EXPECT_FALSE(box->sendBtn()->isEnabled());
    EXPECT_EQ(shownImage(box->sendBtn()), imageNamed("sent_disable"));
}

TEST_F(ChatBox, ReturnSendsTheTextOnceAndTheOutcomeDecidesWhatStays) {
    // Return in an empty input sends nothing.
    QTest::keyClick(box->msgInputView(), Qt::Key_Return);
    EXPECT_TRUE(delegate.sent.isEmpty());

    QTest::keyClicks(box->msgInputView(), QStringLiteral("hello"));
    QTest::keyClick(box->msgInputView(), Qt::Key_Return);
    EXPECT_EQ(delegate.sent, QStringList{QStringLiteral("hello")});
    EXPECT_EQ(box->msgInputView()->toPlainText(), QStringLiteral("hello"));
    // Between sending and the outcome the text stays but the button is disabled, which keeps the
    // same text from being sent twice by the button.
    EXPECT_FALSE(box->sendBtn()->isEnabled());

    // A failed send keeps the text for another try.
    box->sendTxtMsgSuccess(false);
    EXPECT_EQ(box->msgInputView()->toPlainText(), QStringLiteral("hello"));
    EXPECT_TRUE(box->sendBtn()->isEnabled());

    box->sendBtn()->click();
    EXPECT_EQ(delegate.sent.size(), 2);
    // Only a reported success empties the input, and the empty input in turn keeps the button
    // disabled.
    box->sendTxtMsgSuccess(true);
    EXPECT_TRUE(box->msgInputView()->toPlainText().isEmpty());
    EXPECT_FALSE(box->sendBtn()->isEnabled());
}

TEST_F(ChatBox, ThePlaceholderShowsOnlyWhileEmptyAndNotTypedIn) {
    // A widget gets keyboard focus only in an active window, so without this the focus checks
    // would mean nothing.
    room.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&room));
    EXPECT_TRUE(box->msgInputView()->showsPlaceholder());
    box->msgInputView()->setFocus();
    EXPECT_FALSE(box->msgInputView()->showsPlaceholder());
    box->msgInputView()->clearFocus();
    // Set without focus, so here the text alone has to hide the placeholder.
    box->msgInputView()->setPlainText(QStringLiteral("x"));
    EXPECT_FALSE(box->msgInputView()->showsPlaceholder());
}

TEST_F(ChatBox, AMessageRowIsItsTextsHeightPlus48) {
    const qreal line = QFontMetricsF(ZQFont::system(14)).lineSpacing();
    const ZQChatContentModel oneLine =
        *std::static_pointer_cast<const ZQChatContentModel>(message(1, QStringLiteral("Hi")));
    EXPECT_NEAR(oneLine.cellHeight(), line + 48, 1);
    // 300 characters of short words, enough to wrap onto at least three lines.
    const ZQChatContentModel threeLines =
        *std::static_pointer_cast<const ZQChatContentModel>(message(1, QStringLiteral("word ").repeated(60)));
    EXPECT_GE(threeLines.cellHeight(), 3 * line + 48);

    box->addChatData({message(1, QStringLiteral("Hi"))});
    // The table takes the height from the model as it is, so the two are compared without the
    // tolerance used for font metrics.
    EXPECT_DOUBLE_EQ(box->chatTableView()->rectOfRow(0).height(), oneLine.cellHeight());
    EXPECT_EQ(oneLine.cellIdnString(), QStringLiteral("ZQChatContentCellId"));
}

TEST_F(ChatBox, OwnMessagesStandRightInWhiteAndOthersLeftInBlack) {
    const struct {
        qint64 userId;
        // The second id equals the lower 32 bits of the own id, so a comparison that dropped the
        // upper bits would wrongly show that message as the teacher's. The negative id must count
        // as another user too.
        bool own;
    } cases[] = {{qint64(OwnId), true}, {qint64(OwnId % (1ULL << 32)), false}, {-1, false}};
    for (const auto& c : cases)
        box->addChatData({message(c.userId, QStringLiteral("How are you?"))});
    // Taken from the viewport, not the box, because that is the width the cells are aligned in.
    const int width = box->chatTableView()->viewport()->width();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto* cell = qobject_cast<ZQChatContentCell*>(box->chatTableView()->viewAtRow(row));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->isOwnMessage(), cases[row].own);
        const QRect bubble = cell->bubbleView()->geometry();
        const QRect name = cell->nameLabel()->geometry();
        if (cases[row].own) {
            EXPECT_EQ(bubble.right() + 1, width - 14);
            EXPECT_EQ(name.right() + 1, width - 14);
        } else {
            EXPECT_EQ(bubble.left(), 14);
            EXPECT_EQ(name.left(), 14);
        }
        EXPECT_EQ(name.top(), 0);
        // The bubble starts 6 below the name. QRect::bottom() is one less than the real edge,
        // hence the + 1.
        EXPECT_EQ(bubble.top(), name.bottom() + 1 + 6);
        EXPECT_EQ(PanelText::color(cell->textLabel()),
                  cases[row].own ? QColor(Qt::white) : QColor(Qt::black));
        EXPECT_EQ(cell->bubbleView()->pixmap().toImage(),
                  imageNamed(cases[row].own ? "chat_own_bk" : "chat_other_bk"));
        EXPECT_EQ(cell->textLabel()->geometry().topLeft(), QPoint(10, 8));
    }
}

TEST_F(ChatBox, PageTextsStayPlainAndHugeOnesFit) {
    box->addChatData({message(2, QStringLiteral("<b>bold</b>"), QStringLiteral("<i>Ann</i>")),
                      message(2, QString(10000, QLatin1Char('a'))),
                      message(2, QStringLiteral("x ").repeated(5000))});
    // Adding rows scrolls to the last one, so the table goes back to the top to have a cell for
    // row 0.
    box->chatTableView()->verticalScrollBar()->setValue(0);
    auto* cell = qobject_cast<ZQChatContentCell*>(box->chatTableView()->viewAtRow(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell->nameLabel()->text(), QStringLiteral("<i>Ann</i>"));
    // The first cell has been checked by now, which matters because cells are reused and its
    // pointer may stand for another row after scrolling.
    box->chatTableView()->scrollRowToVisible(1);
    auto* huge = qobject_cast<ZQChatContentCell*>(box->chatTableView()->viewAtRow(1));
    ASSERT_NE(huge, nullptr);
    // 10000 letters without a space must not widen the bubble beyond its limit.
    EXPECT_LE(huge->bubbleView()->width(), 370);
    EXPECT_GT(box->chatTableView()->rectOfRow(2).height(), 1000);
}

// A pasted link has no place to break between words: it breaks between
// characters and shows whole, and every row is as high as the text it draws.
TEST_F(ChatBox, LongWordsWrapAndRowsHoldExactlyTheirDrawnText) {
    const QString link = QStringLiteral("https://meet.example.com/join/"
                                        "aW52aXRlZC10by10aGUtbGVzc29uLWxldmVsLTMtdW5pd"
                                        "C0yLWxlc3Nvbi00LXBhZ2UtMTctc3R1ZGVudC1hbGV4YW");
    // Stops the test if the link is edited to another length, since the wrapping checks below
    // count on a long one.
    ASSERT_EQ(link.size(), 120);
    const QString sentence =
        QStringLiteral("Please open your book to page twelve and read aloud. ").repeated(4);
    // One row from another user and one of the teacher's own, so both kinds of bubble are
    // measured.
    box->addChatData({message(2, link), message(qint64(OwnId), sentence)});
    const qreal line = QFontMetricsF(ZQFont::system(14)).lineSpacing();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        box->chatTableView()->scrollRowToVisible(row);
        auto* cell = qobject_cast<ZQChatContentCell*>(box->chatTableView()->viewAtRow(row));
        ASSERT_NE(cell, nullptr);
        ZQWrapLabel* text = cell->textLabel();
        EXPECT_EQ(text->text(), row == 0 ? link : sentence);
        EXPECT_LE(text->width(), ZQChatContentCell::TextWrapWidth);
        EXPECT_GE(text->height(), 3 * line - 1);
        // The row, the bubble and the label all hold the height the text is drawn at.
        const qreal drawn = text->textSize(text->width()).height();
        // The drawn height can be fractional while a label has whole pixels. It is rounded up, for
        // example 50.25 to 51, so that the last line is not cut.
        EXPECT_EQ(text->height(), qCeil(drawn));
        // The text starts 8 below the top of the bubble, and another 8 follow beneath it.
        EXPECT_EQ(cell->bubbleView()->height(), text->height() + 16);
        EXPECT_NEAR(box->chatTableView()->rectOfRow(row).height(), drawn + 48, 1);
        const QStringList problems = TestSupport::textFitProblems(cell);
        // On failure the list of problems is printed, one to a line.
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ChatBox, AddingRowsScrollsToTheLastAndReusesCells) {
    for (int i = 0; i < 200; ++i)
        box->addChatData({message(i % 2 ? 2 : qint64(OwnId), QStringLiteral("message %1").arg(i))});
    ZQChatTableView* table = box->chatTableView();
    EXPECT_EQ(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
    ASSERT_NE(textOfRow(199), nullptr);
    EXPECT_EQ(textOfRow(199)->text(), QStringLiteral("message 199"));
    EXPECT_EQ(textOfRow(0), nullptr);
    // A message row is higher than 48 and the table is 348 high, so no more than nine rows can
    // show at once. The limit of 20 leaves some spare cells but excludes one cell for each of the
    // 200 rows.
    EXPECT_LT(table->cellCount(), 20);

    table->verticalScrollBar()->setValue(0);
    ASSERT_NE(textOfRow(0), nullptr);
    EXPECT_EQ(textOfRow(0)->text(), QStringLiteral("message 0"));
    // Still under the limit after jumping to the other end, so the cells of the last rows were not
    // simply kept beside new ones.
    EXPECT_LT(table->cellCount(), 20);
}

TEST_F(ChatBox, TimeRowsAlwaysShowTheFixedTime) {
    auto time = std::make_shared<ZQChatTimeModel>();
    time->setShowTime(QStringLiteral("23:59"));
    box->addChatData({time, message(2, QStringLiteral("after"))});
    auto* cell = qobject_cast<ZQChatTimeCell*>(box->chatTableView()->viewAtRow(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->timeLabel()->text(), QStringLiteral("10:15"));
    EXPECT_EQ(box->chatTableView()->rectOfRow(0).height(), 21);
    // The next row follows directly after the 21 of the time row, with no gap between rows.
    EXPECT_EQ(box->chatTableView()->rectOfRow(1).top(), 21);
}

TEST_F(ChatBox, TheTitleBarDragsTheBoxButNeverPastAnEdge) {
    // The box is at (300, 150), so this grabs the title bar at (20, 10). The next step moves the
    // pointer by (50, 30), which takes the box to (350, 180).
    dragTo({320, 160}, QEvent::MouseButtonPress);
    dragTo({370, 190});
    EXPECT_EQ(box->pos(), QPoint(350, 180));
    // Past the left edge: the box stays, and the drag goes on from here.
    dragTo({0, 190});
    EXPECT_EQ(box->pos(), QPoint(350, 180));
    // Measured from the refused position (0, 190), not from the last accepted one: the pointer
    // moved by (10, 10), so the box goes to (360, 190).
    dragTo({10, 200});
    EXPECT_EQ(box->pos(), QPoint(360, 190));
    // Right up to the bottom right corner, not one point beyond.
    dragTo({10 + 240, 200 + 110});
    EXPECT_EQ(box->pos(), QPoint(600, 300));
    dragTo({10 + 241, 200 + 110});
    EXPECT_EQ(box->pos(), QPoint(600, 300));
}

TEST_F(ChatBox, APressOnTheMessagesOrTheInputAreaDoesNotDrag) {
    box->addChatData({message(2, QStringLiteral("one"))});
    for (QWidget* view : {box->chatTableView()->viewport(), static_cast<QWidget*>(box->inputContentView())}) {
        SCOPED_TRACE(view->metaObject()->className());
        // Near the lower left corner, clear of the single message in the table and of the text
        // field and send button in the input area.
        const QPoint start = view->rect().bottomLeft() + QPoint(40, -4);
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        // Built by hand so that the left button counts as held during the move. A mouse event the
        // view ignores is passed on to its parents, which is how it could reach the box and drag
        // it.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, 20)),
                         view->mapToGlobal(QPointF(start + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(30, 20));
        EXPECT_EQ(box->pos(), QPoint(300, 150));
    }
}

TEST_F(ChatBox, ClosingHidesTellsTheDelegateAndKeepsTheRows) {
    box->addChatData({message(2, QStringLiteral("one")), message(2, QStringLiteral("two"))});
    box->hideBtn()->click();
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(delegate.hides, 1);
    // Closing only hides the box, so the same object is shown again with its rows and cells
    // intact.
    box->show();
    EXPECT_EQ(box->chatData().size(), 2);
    ASSERT_NE(textOfRow(1), nullptr);
    EXPECT_EQ(textOfRow(1)->text(), QStringLiteral("two"));
}

TEST_F(ChatBox, SavesAPicture) {
    // Mixes a short message, one of the teacher's own and one that wraps, so that the picture
    // shows both sides and a tall bubble.
    box->addChatData({message(2, QStringLiteral("Hello teacher!"), QStringLiteral("Amy(S)")),
                      message(qint64(OwnId), QStringLiteral("Hello Amy, please open your book to page 12."),
                              QStringLiteral("Tom(T)")),
                      message(3, QStringLiteral("word ").repeated(30), QStringLiteral("Bob(S)"))});
    EXPECT_TRUE(QFile::exists(TestSupport::saveGrab(box, QStringLiteral("chat-box-teacher"))));
}

} // namespace
