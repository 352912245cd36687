/*
 * Checks which status cards the container factory gives a tile, depending on whose tile it is, who
 * is looking and whether the tile is a redundant seat. The first test compares whole tables, keyed
 * by status, against expected titles, subtitles and pictures. The second builds containers through
 * both factory overloads and follows a redundant one from a status mask to the picture it shows.
 */
#include "classroom-window/tiles/container/ZQMContainerFactory.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "ui/ZQStringHelpers.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TileTestKit::shows;

struct Card {
    QString title;
    QString subtitle;
    const char* image;
};

// A missing key ends only this helper, as ASSERT_TRUE returns from the function it stands in; the
// calling test goes on with its next card.
void expectCard(const ZQMStatusTable& table, const QString& key, const Card& card, const char* set) {
    ASSERT_TRUE(table.contains(key)) << set << " " << qPrintable(key);
    const ZQMStatusMode& mode = table.value(key);
    EXPECT_EQ(mode.title(), card.title) << set;
    // QString treats a null and an empty string as equal, so the comparison above cannot tell them
    // apart. Nullness is checked on its own because the tables use both: a subtitle may be empty,
    // while a redundant card has null texts.
    EXPECT_EQ(mode.title().isNull(), card.title.isNull()) << set;
    EXPECT_EQ(mode.subtitle(), card.subtitle) << set;
    EXPECT_EQ(mode.subtitle().isNull(), card.subtitle.isNull()) << set;
    EXPECT_TRUE(shows(mode.imgStatus(), QLatin1String(card.image))) << set;
}

TEST(ContainerFactory, PicksTheCardsOfTheViewingRole) {
    PanelTestKit::Role teacher(true);
    PanelTestKit::Role student(false);
    const auto state = [&](const char* key) {
        return ZQLocalize::localizeStates(teacher, QLatin1String(key));
    };
    struct Case {
        const char* set;
        quint64 userId;
        quint64 role;
        quint64 ownerId;
        bool isTeacher;
        bool redundant;
        // A reference, so the role objects must outlive the cases; both are declared before them.
        const ZQRoleSource& roles;
        QList<std::pair<QString, Card>> cards;
    };
    // The teacher's machine gets a single card, "4". Students looking at a student's tile get "1"
    // as well. A redundant seat drops the texts only for a classmate: the last case asks for it on
    // the viewer's own tile and still gets the full cards.
    const Case cases[] = {
        {"teacher's own tile",
         1,
         1,
         1,
         true,
         false,
         teacher,
         {{"4", {state("State_Camera_Off"), state("State_Camera_Off_Tip"), "status_camera_close"}}}},
        {"teacher's tile on a student's machine",
         1,
         1,
         2,
         false,
         false,
         student,
         {{"4", {QStringLiteral("老师摄像头已关闭"), QStringLiteral(""), "status_camera_close"}}}},
        {"student's tile on the teacher's machine",
         2,
         2,
         1,
         true,
         false,
         teacher,
         {{"4",
           {state("State_Behavior_Not_Friendly"), state("Behavior_Not_Friendly_BeClosed"),
            "status_camera_close"}}}},
        {"student's own tile",
         2,
         2,
         2,
         false,
         false,
         student,
         {{"4",
           {QStringLiteral("行为不友好"), QStringLiteral("已被老师关闭视频画面"), "status_camera_close"}},
          {"1",
           {QStringLiteral("您的设备性能较差"), QStringLiteral("将看不到其他学生的视频画面"),
            "status_limit"}}}},
        {"classmate's tile",
         3,
         2,
         2,
         false,
         false,
         student,
         {{"4",
           {QStringLiteral("行为不友好"), QStringLiteral("已被老师关闭视频画面"), "status_camera_close"}},
          {"1",
           {QStringLiteral("您的设备性能较差"), QStringLiteral("将看不到其他学生的视频画面"),
            "status_limit"}}}},
        {"classmate's seat, redundant",
         3,
         2,
         2,
         false,
         true,
         student,
         {{"4", {QString(), QString(), "status_camera_close"}},
          {"1", {QString(), QString(), "status_limit"}}}},
        {"own tile asked as redundant",
         2,
         2,
         2,
         false,
         true,
         student,
         {{"4",
           {QStringLiteral("行为不友好"), QStringLiteral("已被老师关闭视频画面"), "status_camera_close"}},
          {"1",
           {QStringLiteral("您的设备性能较差"), QStringLiteral("将看不到其他学生的视频画面"),
            "status_limit"}}}},
    };
    for (const Case& c : cases) {
        const ZQMStatusTable table =
            ZQMContainerFactory::statusInfoBy(c.userId, c.role, c.ownerId, c.isTeacher, c.redundant, c.roles);
        // The size is compared too, since looking up the expected keys alone would not notice an
        // extra card.
        EXPECT_EQ(table.size(), c.cards.size()) << c.set;
        for (const auto& [key, card] : c.cards)
            expectCard(table, key, card, c.set);
    }
}

TEST(ContainerFactory, MakesContainersWithTheirCards) {
    PanelTestKit::Role student(false);
    // Made without a parent, so the test owns both containers and the unique_ptr deletes them.
    std::unique_ptr<ZQMVideoContainer> plain(
        ZQMContainerFactory::containerWithUser(3, 2, 2, false, {student, 1.0}));
    // The overload without the redundant flag gives a classmate the two full cards.
    EXPECT_EQ(plain->status().size(), 2);
    EXPECT_NE(plain->labTitle(), nullptr);
    std::unique_ptr<ZQMVideoContainer> redundant(
        ZQMContainerFactory::containerWithUser(3, 2, 2, false, true, {student, 1.0}));
    EXPECT_EQ(redundant->labTitle(), nullptr);
    EXPECT_EQ(redundant->labSubtitle(), nullptr);
    // The redundant card is its picture alone, the status area as high as it.
    redundant->setFrame(QRectF(0, 0, 200, 150));
    redundant->show();
    // Bit 0x01 selects the card with key "1".
    redundant->refreshStatusBy(0x01);
    EXPECT_TRUE(shows(redundant->imgPlaceholder()->image(), QStringLiteral("status_limit")));
    // 45 is 0.3 of the height of 150, the picture's own height, with no room added for texts.
    EXPECT_EQ(redundant->viewBottom()->height(), 45);
    TestSupport::saveGrab(redundant.get(), QStringLiteral("container-redundant-limit"));
}

} // namespace
