// The native classroom's page events: what the page's parameters fill, the
// codes derived from their texts, what the client writes for the page, the
// answers to taps, and bad input decoded to defaults with a log line.
#include "EventTestSupport.h"
#include "web/events/native/notices/ZQMJSClientConfirmEvent.h"
#include "web/events/native/notices/ZQMJSClientToastEvent.h"
#include "web/events/native/speech/ZQJSEvaluaCallBackEvent.h"
#include "web/events/native/speech/ZQJSVoiceEvaluaEvent.h"
#include "web/events/native/tiles/ZQMJSClassRoomToClientEvent.h"
#include "web/events/native/tiles/ZQMJSClientToClassRoomEvent.h"

#include <functional>

using namespace EventTest;

namespace {

// One row of the decoding table. The class is looked up by its name, and both JSON texts are
// parsed when the test runs. The fields text may name just some of the members, as in {"category":
// 0}; members it leaves out are not checked by that row.
struct NativeDecodingCase {
    const char* name;
    const char* className;
    const char* params;
    const char* fields; // members the decoded fields must show; null: must hold nothing
    bool logged;        // whether a field kept its default and that was logged
};

// GoogleTest finds this overload through the namespace of the argument's type, so it must stay
// beside the struct. A failing row is then printed by its name instead of as raw bytes.
void PrintTo(const NativeDecodingCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows fix several rules. A page code other than 0 beats the type: "camera" with 5 gives 5,
// but "messages" with 0 gives 7. Numbers and texts convert both ways, so height "480" becomes 480
// and questionId 9 becomes "9", without a log line. An unusable button entry is dropped silently:
// [1, {"t": 2}, "B"] gives ["1", "B"]. A type outside the table gives code 0 and no log line
// either. The 0.30000001192092896 is 0.3 after passing through a float.
const NativeDecodingCase kNativeDecodingCases[] = {
    // The page's commands to the tiles, and their codes.
    {"classroomToClientCard", "ZQMJSClassRoomToClientEvent", R"({"type": "card", "data": [{"uid": 3}]})",
     R"({"type": "card", "data": [{"uid": 3}], "actionType": 5})", false},
    {"classroomToClientVideoTypeHasNoAction", "ZQMJSClassRoomToClientEvent",
     R"({"type": "videoType", "data": {}})", R"({"type": "videoType", "actionType": 0})", false},
    {"classroomToClientPageCodeWins", "ZQMJSClassRoomToClientEvent",
     R"({"type": "camera", "actionType": 5, "data": []})", R"({"actionType": 5})", false},
    {"classroomToClientZeroCodeLeavesTheType", "ZQMJSClassRoomToClientEvent",
     R"({"type": "messages", "actionType": 0, "data": ["hi"]})", R"({"actionType": 7})", false},
    {"classroomToClientWithoutData", "ZQMJSClassRoomToClientEvent", R"({"type": "micro"})",
     R"({"type": "micro", "actionType": 1})", true},
    {"classroomToClientFromArray", "ZQMJSClassRoomToClientEvent", R"([{"type": "micro"}])",
     R"({"type": null, "actionType": 0})", true},
    {"classroomToClientTypeOfWrongType", "ZQMJSClassRoomToClientEvent", R"({"type": ["mouse"], "data": []})",
     R"({"type": null, "actionType": 0})", true},

    // Notices.
    {"clientToast", "ZQMJSClientToastEvent",
     R"({"duration": 3, "title": "T", "text": "Saved", "button": ["OK", "Undo"]})",
     R"({"duration": 3, "title": "T", "text": "Saved", "button": ["OK", "Undo"]})", false},
    {"clientToastWrongTypes", "ZQMJSClientToastEvent",
     R"({"duration": "soon", "title": "T", "text": {"a": 1}, "button": "OK"})",
     R"({"duration": 0, "title": "T", "text": null, "button": []})", true},
    {"clientToastNumberedButtonsAsTexts", "ZQMJSClientToastEvent",
     R"({"duration": "5", "title": "", "text": "x", "button": [1, {"t": 2}, "B"]})",
     R"({"duration": 5, "button": ["1", "B"]})", false},
    {"clientTipsChecked", "ZQMJSClientTipsEvent", R"({"type": "checked", "text": "Done"})",
     R"({"type": "checked", "text": "Done", "category": 5})", false},
    {"clientTipsOutsideTable", "ZQMJSClientTipsEvent", R"({"type": "Checked", "text": "Done"})",
     R"({"category": 0})", false},
    {"clientTipsPageCodeWins", "ZQMJSClientTipsEvent", R"({"type": "error", "text": "x", "category": 4})",
     R"({"category": 4})", false},
    {"clientTipsNull", "ZQMJSClientTipsEvent", R"(null)", R"({"type": null, "text": null, "category": 0})",
     true},
    {"clientConfirm", "ZQMJSClientConfirmEvent", R"({"text": "Leave?", "button": ["Yes", "No"]})",
     R"({"text": "Leave?", "button": ["Yes", "No"]})", false},
    {"showHelpTakesAnything", "ZQMJSShowHelpEvent", R"("help")", R"({"timestamp": 0})", false},

    // Cards and tiles.
    {"sendCard", "ZQJSSendCardEvent",
     R"({"data": [{"uid": 3, "cardId": 2, "totalPoint": 10, "cardList": [{"id": 1, "count": 2}]}]})",
     R"({"data": [{"uid": 3, "cardId": 2, "totalPoint": 10, "cardList": [{"id": 1, "count": 2}]}]})", false},
    {"sendCardDataNoList", "ZQJSSendCardEvent", R"({"data": {"uid": 3}})", R"({"data": []})", true},
    {"dragUserToStage", "ZQDragToStageEvent", R"({"uid": "12", "role": 2})", R"({"uid": 12, "role": 2})",
     false},
    {"lockVideoBothFlagsFromWillScale", "ZQJSLockVideoEvent", R"({"data": {"willScale": true}})",
     R"({"willGoStage": true, "willScale": true})", false},
    {"lockVideoFlagOutsideData", "ZQJSLockVideoEvent", R"({"willScale": true, "data": "x"})",
     R"({"willGoStage": false, "willScale": false})", true},
    {"classStart", "ZQJSStartClassEvent", R"({"isStart": 1})", R"({"isStart": true})", false},
    {"classStartMissing", "ZQJSStartClassEvent", R"({})", R"({"isStart": false})", true},
    {"videoAdjust", "ZQJSVideoAdjustEvent",
     R"({"uid": 7, "width": 640, "height": "480", "fr": 15, "br": 500})",
     R"({"uid": 7, "width": 640, "height": 480, "fr": 15, "br": 500})", false},
    {"videoAdjustWrongTypes", "ZQJSVideoAdjustEvent",
     R"({"uid": 7, "width": "wide", "height": [480], "fr": true, "br": null})",
     R"({"uid": 7, "width": 0, "height": 0, "fr": 1, "br": 0})", true},

    // Speech scoring.
    {"voiceEvalua", "ZQJSVoiceEvaluaEvent",
     R"({"action": "start", "refText": "apple", "questionId": "q-1", "evalMode": 2, "rank": 100, "textMode": 1,
         "receiveTimeout": 20, "vadSensivity": 0.5, "minTime": 1.5, "openVad": true})",
     R"({"action": "start", "refText": "apple", "questionId": "q-1", "evalMode": 2, "rank": 100, "textMode": 1,
         "receiveTimeout": 20, "vadSensivity": 0.5, "minTime": 1.5, "openVad": true})",
     false},
    {"voiceEvaluaWrongTypes", "ZQJSVoiceEvaluaEvent",
     R"({"action": "stop", "refText": "a", "questionId": 9, "evalMode": "high", "rank": 1, "textMode": 0,
         "receiveTimeout": 5, "vadSensivity": "0.3", "minTime": {}, "openVad": "maybe"})",
     R"({"questionId": "9", "evalMode": 0, "vadSensivity": 0.30000001192092896, "minTime": 0, "openVad": false})",
     true},
};

// The fixture holds no state; it exists to give TEST_P its row type. Each row runs as a test of
// its own, so one failing row does not stop the others.
class NativeEventDecoding : public testing::TestWithParam<NativeDecodingCase> {};

// Decodes the row's params, compares the named fields and then checks the log in both directions:
// a row marked false fails if anything was logged, and a row marked true fails if nothing was.
TEST_P(NativeEventDecoding, FillsFieldsAndLogsWhatKeptItsDefault) {
    const NativeDecodingCase& c = GetParam();
    // Created before the decode, so that it can collect what the decode logs.
    EventWarnings warnings;
    const ZQJSBridgeEventPtr event = decoded(c.className, json(c.params));
    // Ends the test here on a null event, because the lines below dereference it.
    ASSERT_TRUE(event);
    expectMatches(fields(*event), json(c.fields));
    EXPECT_EQ(!warnings.lines().isEmpty(), c.logged) << warnings.text();
    if (c.logged) {
        // The first logged line must name the event by its key. Later lines are not examined.
        EXPECT_TRUE(warnings.lines().first().contains(event->classEventKey())) << warnings.text();
    }
}

INSTANTIATE_TEST_SUITE_P(NativeClassroom, NativeEventDecoding, testing::ValuesIn(kNativeDecodingCases),
                         [](const testing::TestParamInfo<NativeDecodingCase>& info) {
                             // The row name becomes part of the test name, so names must be unique
                             // within the table and use only letters, digits and underscores.
                             return info.param.name;
                         });

// The codes kept after their first read stay when the text changes later;
// the speech action is read afresh each time.
TEST(NativeEventCodes, KeptCodesStayAndTheSpeechActionFollowsItsText) {
    // The first read derives 4 from "star" and keeps it, which is why "mouse" no longer changes
    // the code. Without the read in between, the new type would decide.
    ZQMJSClassRoomToClientEvent command;
    command.type = "star";
    EXPECT_EQ(command.actionType(), 4u);
    command.type = "mouse";
    EXPECT_EQ(command.actionType(), 4u);

    ZQMJSClassRoomToClientEvent unknown;
    unknown.type = "pen";
    // A result of 0 is not kept: "pen" has no code, so the next read looks at the text again and
    // finds 6 for "starCount".
    EXPECT_EQ(unknown.actionType(), 0u);
    unknown.type = "starCount";
    EXPECT_EQ(unknown.actionType(), 6u);

    ZQJSVoiceEvaluaEvent voice;
    // The same event goes through all steps. Returning to "start" after two texts that give 0
    // shows that neither an earlier code nor an earlier 0 sticks. "Start" gives 0 because case
    // counts.
    const Step steps[] = {{"start", 1}, {"stop", 2}, {"Start", 0}, {"pause", 0}, {"start", 1}};
    for (const Step& step : steps) {
        voice.action = step.text;
        EXPECT_EQ(voice.actionCategory(), quint64(step.expected)) << step.text;
    }
}

// A fixed time makes the encoded params predictable, so they can be compared whole. The value
// needs more than 32 bits but lies below 2^53, so a double holds it exactly.
constexpr double kNativeSentAt = 1765929600123.0;

// One row of the encoding table. The event comes from a function, so it is built when its test
// runs and not while the table is initialised. Unlike the decoding rows, params is compared whole:
// a missing or an extra key fails the row.
struct NativeEncodingCase {
    const char* name;
    std::function<ZQJSBridgeEventPtr()> make; // the event as its sender fills it
    const char* params;                       // exactly what goes to the page
};

void PrintTo(const NativeEncodingCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds a client event the way the rows need it: name first, then the code, which also sets the
// type text, then the row's own changes. Since fill runs last, it works on an event whose type is
// already set.
std::shared_ptr<ZQMJSClientToClassRoomEvent>
toClassroom(quint64 code, std::function<void(ZQMJSClientToClassRoomEvent&)> fill) {
    auto e = std::make_shared<ZQMJSClientToClassRoomEvent>();
    e->eventName = ZQMJSClientToClassRoomEvent::eventKey();
    e->configureActionType(code);
    // The row without data passes {}, which makes an empty std::function. Calling that would
    // throw, so it is tested first.
    if (fill)
        fill(*e);
    return e;
}

// The request that the speech reports refer to. The expected params repeat its refText and
// questionId but not its action.
ZQJSVoiceEvaluaEvent voiceRequest() {
    ZQJSVoiceEvaluaEvent request;
    request.action = "start";
    request.refText = "apple";
    request.questionId = "q-1";
    return request;
}

// The rows show how data takes its shape from the call that fills it. addUser appends an object
// whose values are all texts, with true written as "1" and false as "0"; conferStarToUser appends
// plain numbers; configureVideo makes an object with the quality as text. If nothing fills data,
// the key is absent rather than null. The timestamp is written in every row.
const NativeEncodingCase kNativeEncodingCases[] = {
    {"teachersMicrophoneForThreeStudents",
     [] {
         return toClassroom(1, [](ZQMJSClientToClassRoomEvent& e) {
             // The element type is spelled out because the last number does not fit an int, and a
             // braced list of mixed types cannot be deduced. That uid also shows that ids beyond
             // 32 bits reach the page whole.
             for (quint64 uid : std::initializer_list<quint64>{11, 12, 4294967296123})
                 e.addUser(uid, 2, true);
         });
     },
     R"({"type": "micro", "data": [{"uid": "11", "role": "2", "mute": "1"}, {"uid": "12", "role": "2", "mute": "1"},
                                   {"uid": "4294967296123", "role": "2", "mute": "1"}],
         "timestamp": 1765929600123})"},
    {"cameraOfOneUser", [] { return toClassroom(2, [](auto& e) { e.addUser(7, 1, false); }); },
     R"({"type": "camera", "data": [{"uid": "7", "role": "1", "mute": "0"}], "timestamp": 1765929600123})"},
    {"starAsNumbers",
     [] {
         return toClassroom(4, [](auto& e) {
             e.conferStarToUser(12);
             // The second call adds to the same list, giving [12, 13] and not just the last uid.
             e.conferStarToUser(13);
         });
     },
     R"({"type": "star", "data": [12, 13], "timestamp": 1765929600123})"},
    {"videoQuality", [] { return toClassroom(6, [](auto& e) { e.configureVideo(2); }); },
     R"({"type": "videoType", "data": {"videoType": "2"}, "timestamp": 1765929600123})"},
    {"videoQualityKeepsDataAlreadySet",
     [] {
         return toClassroom(6, [](auto& e) {
             // Data set beforehand wins: configureVideo(2) must leave the "0" in place.
             e.data = QJsonObject{{"videoType", "0"}};
             e.configureVideo(2);
         });
     },
     R"({"type": "videoType", "data": {"videoType": "0"}, "timestamp": 1765929600123})"},
    {"userEntryNeverJoinsAnObject",
     [] {
         return toClassroom(8, [](auto& e) {
             // Users are collected in a list. As data already holds an object here, the addUser
             // call below must leave it untouched.
             e.data = QJsonObject{{"content", "hi"}};
             e.addUser(7, 1, false);
         });
     },
     R"({"type": "messages", "data": {"content": "hi"}, "timestamp": 1765929600123})"},
    {"noDataLeftOut", [] { return toClassroom(7, {}); },
     R"({"type": "chineseCommand", "timestamp": 1765929600123})"},
    {"evaluationStatus",
     [] {
         // A status report writes the given code, here 3, and no result key.
         return std::static_pointer_cast<ZQJSBridgeEvent>(
             ZQJSEvaluaCallBackEvent::statusReport(3, voiceRequest()));
     },
     R"({"code": 3, "refText": "apple", "questionId": "q-1", "timestamp": 1765929600123})"},
    {"evaluationResultCarriesItsCode",
     [] {
         // The code is text inside the result but a number at the top level: "40001" is lifted out
         // as 40001, while the result itself goes to the page unchanged.
         return std::static_pointer_cast<ZQJSBridgeEvent>(ZQJSEvaluaCallBackEvent::resultReport(
             json(R"({"code": "40001", "score": 88.5, "words": [{"w": "apple"}]})").toObject(),
             voiceRequest()));
     },
     R"({"code": 40001, "result": {"code": "40001", "score": 88.5, "words": [{"w": "apple"}]}, "refText": "apple",
         "questionId": "q-1", "timestamp": 1765929600123})"},
    {"evaluationResultWithoutCode",
     [] {
         // A result without a code is still sent, with 0 at the top level.
         return std::static_pointer_cast<ZQJSBridgeEvent>(
             ZQJSEvaluaCallBackEvent::resultReport(json(R"({"score": 1})").toObject(), voiceRequest()));
     },
     R"({"code": 0, "result": {"score": 1}, "refText": "apple", "questionId": "q-1", "timestamp": 1765929600123})"},
};

class NativeEventEncoding : public testing::TestWithParam<NativeEncodingCase> {};

TEST_P(NativeEventEncoding, WritesWhatThePageReads) {
    const ZQJSBridgeEventPtr event = GetParam().make();
    // Must be set before encodeParams, which copies it into params.
    event->timestamp = kNativeSentAt;
    event->encodeParams();
    // Compares the entire JSON value; on failure the message shows what was actually written.
    EXPECT_EQ(event->params, json(GetParam().params)) << text(event->params).toStdString();
}

INSTANTIATE_TEST_SUITE_P(NativeClassroom, NativeEventEncoding, testing::ValuesIn(kNativeEncodingCases),
                         [](const testing::TestParamInfo<NativeEncodingCase>& info) {
                             return info.param.name;
                         });

TEST(NativeEventEncoding, ActionCodesNameTheirTypes) {
    // The index is the code. Code 0 gives "micro" just as 1 does, and 9 and 10, past the last code
    // with a text of its own, give "star" as 4 does.
    const char* const expected[] = {
        "micro",     "micro",          "camera",   "mouse", "star", "SendStudentCard",
        "videoType", "chineseCommand", "messages", "star",  "star"};
    for (quint64 code = 0; code < std::size(expected); ++code) {
        ZQMJSClientToClassRoomEvent event;
        event.configureActionType(code);
        EXPECT_EQ(event.type, expected[code]) << code;
    }
    // The event has its name from construction, with no call needed to set it.
    EXPECT_EQ(ZQJSEvaluaCallBackEvent().eventName, "voiceEvaluaCallBack");
}

// A tap answers the page with the button's index as text; a page without a
// reply function gets nothing and nothing breaks.
TEST(NativeEventAnswers, TappedButtonsAnswerTheirIndex) {
    // Declared before the events, so it is destroyed after them and their reply functions.
    Answers answers;
    ZQMJSClientToastEvent toast;
    toast.handler = answers.reply();
    toast.answerTappedButton(1);
    ZQMJSClientConfirmEvent confirm;
    confirm.handler = answers.reply();
    confirm.answerTappedButton(0);
    ZQMJSClientConfirmEvent unanswerable;
    unanswerable.answerTappedButton(2);

    // Exactly two answers also proves that the third tap, on an event with no handler, sent
    // nothing. The check must end the test on failure, since the entries are indexed next.
    ASSERT_EQ(answers.received.size(), 2);
    // The data value is itself a JSON text, hence the escaped quotes, and the index inside it is
    // text too: button 1 arrives as "1".
    EXPECT_EQ(answers.received[0], json(R"({"code": 0, "data": "{\"action\":\"1\"}"})"));
    EXPECT_EQ(answers.received[1], json(R"({"code": 0, "data": "{\"action\":\"0\"}"})"));
}

} // namespace
