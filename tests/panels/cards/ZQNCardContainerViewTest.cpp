/*
 * Checks the slot arithmetic on a bare layout tool first, then drives a whole shelf by adding
 * cards and reading back the geometry, texts and pictures of the card views. The fixture's shelf
 * is 213 by 200, the size at which the ratio is 1, so expected rectangles can be read as unscaled
 * slot frames. Resizing does not place anything here: a test has to call layoutForRect() before a
 * card gets a frame. The shelf is mostly never shown on screen, so visibility is judged by
 * isHidden().
 */
#include "panels/cards/ZQNCardContainerView.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "panels/cards/ZQNStarCardView.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

const QColor Green(27, 162, 97);
const QColor Red(255, 67, 67);

TEST(CardLayoutTool, ScalesTheEightSlotsWithTheShelfWidth) {
    const struct {
        QSizeF shelf;
        qreal ratio;
        // Slots stand 51 apart across and 89 apart down at ratio 1. Slot 5 is the second slot of
        // the bottom row, so it starts at 9 + 51 = 60 and 22 + 89 = 111; at ratio 2 each number
        // doubles.
        QRectF slot0;
        QRectF slot5;
    } cases[] = {
        {{213, 200}, 1, {9, 22, 42, 67}, {60, 111, 42, 67}},
        {{426, 400}, 2, {18, 44, 84, 134}, {120, 222, 84, 134}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        ZQNCardLayoutTool tool;
        // Before the first layout there are no frames, and an index without a frame gives a null
        // rectangle instead of failing. The same answer is expected below for 8 and -1.
        EXPECT_EQ(tool.cardFrameAtIndex(0), QRectF());
        tool.layoutForRect(QRectF(QPointF(), c.shelf));
        EXPECT_DOUBLE_EQ(tool.radioW(), c.ratio);
        ASSERT_EQ(tool.allFrames().size(), 8);
        EXPECT_EQ(tool.cardFrameAtIndex(0), c.slot0);
        EXPECT_EQ(tool.cardFrameAtIndex(5), c.slot5);
        // Top row left to right, then the bottom row.
        EXPECT_EQ(tool.cardFrameAtIndex(3).top(), c.slot0.top());
        EXPECT_EQ(tool.cardFrameAtIndex(4).left(), c.slot0.left());
        EXPECT_EQ(tool.cardFrameAtIndex(8), QRectF());
        EXPECT_EQ(tool.cardFrameAtIndex(-1), QRectF());
    }
}

class CardShelf : public ::testing::Test {
protected:
    void SetUp() override { shelf.resize(213, 200); }
    ZQNCardContainerView shelf;
};

TEST_F(CardShelf, EachKindTakesTheNextSlotAndARepeatOnlyRecounts) {
    shelf.layoutForRect();
    shelf.addCardViewWithCardId(QStringLiteral("5"), 1);
    shelf.addCardViewWithCardId(QStringLiteral("2"), 3);
    // The repeated id replaces the count: the badge must read 2, not the sum 1 + 2 = 3, and the
    // card keeps slot 0.
    shelf.addCardViewWithCardId(QStringLiteral("5"), 2);

    ASSERT_EQ(shelf.cardArray().size(), 2);
    ZQNStarCardView* honor = shelf.cardArray().at(0);
    EXPECT_EQ(honor->cardId(), 5);
    EXPECT_EQ(honor->geometry(), QRect(9, 22, 42, 67));
    EXPECT_EQ(honor->cardNumLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(shelf.cardArray().at(1)->cardId(), 2);
    EXPECT_EQ(shelf.cardArray().at(1)->geometry(), QRect(60, 22, 42, 67));
    EXPECT_EQ(shelf.cardView(QStringLiteral("5")), honor);
}

TEST_F(CardShelf, ShowsTheCountItIsGiven) {
    const struct {
        // Counts are shown as given, without clamping. The smallest 64-bit value comes last
        // because its 20 characters stay in the badge for the width check after the loop.
        qint64 count;
        const char* text;
    } cases[] = {
        {0, "0"}, {-3, "-3"}, {12, "12"}, {std::numeric_limits<qint64>::min(), "-9223372036854775808"}};
    shelf.layoutForRect();
    for (const auto& c : cases) {
        shelf.addCardViewWithCardId(QStringLiteral("1"), c.count);
        EXPECT_EQ(shelf.cardView(QStringLiteral("1"))->cardNumLabel()->text(), QLatin1String(c.text));
    }
    // The badge grows with its text and keeps its right edge.
    QLabel* badge = shelf.cardView(QStringLiteral("1"))->cardNumLabel();
    EXPECT_GT(badge->width(), 20);
    // QRect::right() is one less than the real edge, hence the + 1. 42 is the card's width at
    // ratio 1.
    EXPECT_EQ(badge->geometry().right() + 1, 42);
}

TEST_F(CardShelf, NamesPicturesAndBadgesFollowTheCardTable) {
    const struct {
        const char* id;
        const char* name;
        QColor badge;
        bool picture;
    } cases[] = {
        {"1", "帮助同学", Green, true}, {"2", "积极发言", Green, true}, {"3", "配合老师", Green, true},
        {"4", "有创意", Green, true},   {"5", "成就达成", Green, true}, {"6", "离开座位", Red, true},
        {"7", "扰乱课堂", Red, true},   {"9", "按时出勤", Green, true}, {"8", "", Green, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Hides the fixture's shelf, so each id starts on an empty one. Id 8 has no entry: it
        // still gets a card, with an empty name, a green badge and no picture.
        ZQNCardContainerView shelf;
        shelf.addCardViewWithCardId(QLatin1String(c.id), 1);
        const ZQNStarCardView* card = shelf.cardView(QLatin1String(c.id));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cardName(), QString::fromUtf8(c.name));
        EXPECT_EQ(card->cardNameLabel()->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(card->badgeColor(), c.badge);
        EXPECT_EQ(card->cardImgView()->pixmap().isNull(), !c.picture);
    }
}

TEST_F(CardShelf, ACardBeforeTheFirstLayoutWaitsForIt) {
    shelf.addCardViewWithCardId(QStringLiteral("9"), 1);
    ZQNStarCardView* card = shelf.cardView(QStringLiteral("9"));
    EXPECT_FALSE(shelf.haveLayout());
    EXPECT_TRUE(card->geometry().isEmpty());
    shelf.layoutForRect();
    EXPECT_EQ(card->geometry(), QRect(9, 22, 42, 67));
}

TEST_F(CardShelf, LaysOutTheCardsPartsForItsSize) {
    shelf.layoutForRect();
    shelf.addCardViewWithCardId(QStringLiteral("3"), 4);
    const ZQNStarCardView* card = shelf.cardView(QStringLiteral("3"));
    // The picture is 4 from the top and 4 short of the right edge, 1.25 times as high as wide.
    EXPECT_EQ(card->cardImgView()->geometry(), QRectF(0, 4, 38, 47.5).toRect());
    EXPECT_EQ(card->cardNumLabel()->geometry(), QRect(22, 0, 20, 20));
    // 38 / 40 × 7 = 6.65, in whole pixels.
    EXPECT_EQ(card->cardNameLabel()->font().pixelSize(), 7);
    // 4 + 47.5 + 5 = 56.5, which rounds to 57: the name starts 5 below the unrounded bottom of the
    // picture.
    EXPECT_EQ(card->cardNameLabel()->y(), qRound(4 + 47.5 + 5));
    EXPECT_NEAR(card->cardNameLabel()->geometry().center().x(), 19, 1);
}

TEST_F(CardShelf, ThePlaceholderIsCentredUntilTheFirstCardAndThenGoneForGood) {
    shelf.resize(426, 300);
    shelf.layoutForRect();
    EXPECT_FALSE(shelf.placeHolderView()->isHidden());
    // Centred in the shelf: (426 - 280) / 2 = 73 and (300 - 176) / 2 = 62.
    EXPECT_EQ(shelf.placeHolderView()->geometry(), QRect(73, 62, 280, 176));
    shelf.creatCardWithCardIds({{6, 1}});
    // Laying out again must not bring the placeholder back.
    shelf.layoutForRect();
    EXPECT_TRUE(shelf.placeHolderView()->isHidden());
}

TEST_F(CardShelf, ANinthKindFindsNoSlot) {
    shelf.layoutForRect();
    QList<ZQNCardModel> cards;
    for (qint64 id : {1, 2, 3, 4, 5, 6, 7, 9, 10})
        cards.append({id, id});
    shelf.creatCardWithCardIds(cards);
    ASSERT_EQ(shelf.cardArray().size(), 9);
    // Index 7 is the last slot: 9 + 3 × 51 = 162 across, 22 + 89 = 111 down. The ninth card is
    // kept in the list but stays without a size, also after another layout.
    EXPECT_EQ(shelf.cardArray().at(7)->geometry(), QRect(162, 111, 42, 67));
    EXPECT_TRUE(shelf.cardArray().at(8)->geometry().isEmpty());
    shelf.layoutForRect();
    EXPECT_TRUE(shelf.cardArray().at(8)->geometry().isEmpty());
}

TEST_F(CardShelf, SavesPictures) {
    shelf.resize(426, 400);
    shelf.layoutForRect();
    // Only the existence of the picture file is checked here; no pixels are compared.
    EXPECT_TRUE(QFile::exists(TestSupport::saveGrab(&shelf, QStringLiteral("card-shelf-empty"))));
    shelf.creatCardWithCardIds({{5, 3}, {2, 1}, {6, -1}, {9, 12}, {7, 0}});
    EXPECT_TRUE(QFile::exists(TestSupport::saveGrab(&shelf, QStringLiteral("card-shelf-student"))));
}

} // namespace
