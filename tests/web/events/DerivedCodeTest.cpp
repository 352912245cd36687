/*
 * Checks how page events derive codes and flags from action texts, and texts from codes. Some
 * types fall back to a default for a text outside their table, others keep the earlier value; to
 * tell these apart, several tests run their steps on one object, and the order of the steps is
 * then part of the test. Events filled from the page come from decoded, which makes a fresh one on
 * each call.
 */
#include "EventTestSupport.h"

#include "web/events/classroom/audio/ZQJSMuteRemoteAudioEvent.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/unregistered/ZQJSBenchmarkEvent.h"
#include "web/events/unregistered/models/ZQJSBridgeButton.h"

using namespace EventTest;

namespace {

// Derived codes set with their text: each step sets the text on the same
// object, so a text outside the table shows whether the earlier code stays.
struct Step {
    const char* text;
    int expected;
};

TEST(DerivedCode, DeviceStatusMuteFollowsCloseIgnoringCase) {
    ZQJSBridgeDeviceStatus status;
    // The whole text counts: closed is no match and, like the empty text, sets mute back to false
    // after a true.
    for (const Step& step : {Step{"close", 1}, Step{"open", 0}, Step{"CLOSE", 1}, Step{"closed", 0},
                             Step{"Close", 1}, Step{"", 0}}) {
        status.setAction(QString::fromLatin1(step.text));
        EXPECT_EQ(status.mute, bool(step.expected)) << step.text;
    }
}

TEST(DerivedCode, MuteRemoteKeepsMutedOutsideItsTable) {
    ZQMuteRemoteModel model;
    EXPECT_FALSE(model.muted());
    // Case counts here: Open after close leaves muted at true, and CLOSE after open leaves it at
    // false.
    for (const Step& step :
         {Step{"on", 0}, Step{"close", 1}, Step{"Open", 1}, Step{"", 1}, Step{"open", 0}, Step{"CLOSE", 0}}) {
        model.setMute(QString::fromLatin1(step.text));
        EXPECT_EQ(model.muted(), bool(step.expected)) << step.text;
    }
}

TEST(DerivedCode, MuteRemoteFromThePage) {
    const auto event = std::static_pointer_cast<ZQJSMuteRemoteAudioEvent>(decoded(
        "ZQJSMuteRemoteAudioEvent",
        json(R"([{"uid": 7, "mute": "close"}, {"uid": 8, "mute": "silence"}, {"uid": 9, "mute": "open"}])")));
    ASSERT_EQ(event->muteRemoteList.size(), 3);
    EXPECT_EQ(event->muteRemoteList[0].uid, QStringLiteral("7"));
    EXPECT_TRUE(event->muteRemoteList[0].muted());
    // Each list entry fills a model of its own, so silence leaves this one at the initial false
    // instead of taking over the true before it.
    EXPECT_FALSE(event->muteRemoteList[1].muted());
    EXPECT_FALSE(event->muteRemoteList[2].muted());
}

TEST(DerivedCode, EquipmentLimitKeepsFlagsOutsideItsTable) {
    struct LimitStep {
        const char* action;
        bool isLimit;
        bool isFluent;
    };
    ZQJSEquipmentLimitEvent event;
    for (const LimitStep& step :
         {LimitStep{"close", true, false}, LimitStep{"fast", true, false}, LimitStep{"speed", false, true},
          LimitStep{"CLOSE", false, true}, LimitStep{"open", false, false}}) {
        event.setAction(QString::fromLatin1(step.action));
        EXPECT_EQ(event.isLimit, step.isLimit) << step.action;
        EXPECT_EQ(event.isFluent, step.isFluent) << step.action;
    }
}

TEST(DerivedCode, MoveActionFromThePageText) {
    for (const Step& step :
         {Step{"start", 0}, Step{"moving", 1}, Step{"end", 2}, Step{"End", 0}, Step{"drop", 0}}) {
        // The page's number is 1 in each step, yet start gives 0 and end gives 2, so the text
        // decides.
        QJsonObject params{{"action", step.text}, {"moveAction", 1}};
        const auto event =
            std::static_pointer_cast<ZQJSMoveCameraEvent>(decoded("ZQJSMoveCameraEvent", params));
        EXPECT_EQ(event->moveAction(), step.expected) << step.text;
    }
    const auto noAction = std::static_pointer_cast<ZQJSMoveCameraEvent>(
        decoded("ZQJSMoveCameraEvent", json(R"({"moveAction": 2})")));
    EXPECT_EQ(noAction->moveAction(), 0);
}

TEST(DerivedCode, SetMoveActionSetsThePhaseText) {
    struct CodeStep {
        qint64 code;
        const char* action;
    };
    ZQJSMoveCameraEvent event;
    // 7 and -1 are stored as codes but have no text, so action keeps the one of the step before:
    // end after 2, moving after 1.
    for (const CodeStep& step : {CodeStep{2, "end"}, CodeStep{7, "end"}, CodeStep{0, "start"},
                                 CodeStep{1, "moving"}, CodeStep{-1, "moving"}}) {
        event.setMoveAction(step.code);
        EXPECT_EQ(event.moveAction(), step.code);
        EXPECT_EQ(event.action, QString::fromLatin1(step.action)) << step.code;
    }
}

TEST(DerivedCode, ButtonActionIgnoresCaseOnEveryRead) {
    ZQJSBridgeButton button;
    for (const Step& step :
         {Step{"close", 0}, Step{"QUIT", 1}, Step{"Refresh", 2}, Step{"ok", 3}, Step{"", 3}}) {
        // A plain field is assigned and no setter runs, so the code has to be worked out when
        // buttonAction is read.
        button.action = QString::fromLatin1(step.text);
        EXPECT_EQ(button.buttonAction(), step.expected) << step.text;
    }
}

TEST(DerivedCode, BenchmarkCodeSetsItsAction) {
    ZQJSBenchmarkEvent event;
    for (const Step& step :
         {Step{"upgrade", 1}, Step{"upgrade", 9}, Step{"downgrade", 2}, Step{"normal", 0}}) {
        // The step is used backwards: expected is the code put in, text the action it must give. 9
        // has none, so upgrade stays from code 1.
        event.setBenchmarkAction(step.expected);
        EXPECT_EQ(event.action, QString::fromLatin1(step.text)) << step.expected;
    }
}

} // namespace
