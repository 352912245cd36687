/*
 * Checks the list helpers that take a callable: lookups, filtering and mapping over one fixed
 * list, then removal in place.
 */
#include "model/ZQArrayBlock.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

TEST(ZQArrayBlockTest, ConditionsAndMappings) {
    const QList<int> list{3, 8, 5, 10, 7};
    const auto even = [](int v) { return v % 2 == 0; };
    const auto negative = [](int v) { return v < 0; };

    // Both 8 and 10 are even, so the lookups must give the first match, 8 at index 1; a miss gives
    // nullopt or NotFound.
    EXPECT_EQ(Block::zq_findObjectByConditionBlock(list, even), 8);
    EXPECT_EQ(Block::zq_findObjectByConditionBlock(list, negative), std::nullopt);
    EXPECT_TRUE(Block::zq_containObjectByConditionBlock(list, even));
    EXPECT_FALSE(Block::zq_containObjectByConditionBlock(list, negative));
    EXPECT_EQ(Block::zq_indexOfObjectByConditionBlock(list, even), 1);
    EXPECT_EQ(Block::zq_indexOfObjectByConditionBlock(list, negative), Block::NotFound);
    EXPECT_EQ(Block::zq_filterObjectsByConditionBlock(list, even), (QList<int>{8, 10}));
    EXPECT_EQ(Block::zq_mapObjectWithBlock(list, [](int v) { return QString::number(v * 2); }),
              (QStringList{"6", "16", "10", "20", "14"}));
}

TEST(ZQArrayBlockTest, RemovalJudgesEveryElementBeforeRemovingAny) {
    QList<int> list{4, 1, 4, 2, 4};
    QList<qsizetype> sizesSeen;
    // The predicate records the list's size at each call, so removal during the pass would show as
    // a falling number.
    Block::zq_removeObjectsByConditionBlock(list, [&](int v) {
        sizesSeen.append(list.size());
        return v == 4;
    });
    // Parentheses make this five entries of 5; braces would make two.
    EXPECT_EQ(list, (QList<int>{1, 2}));
    EXPECT_EQ(sizesSeen, (QList<qsizetype>(5, 5)));
}
