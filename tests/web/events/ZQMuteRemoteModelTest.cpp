/*
 * Checks how mute texts become a flag, first on one model directly and then on the list decoded
 * from a page event.
 */
#include "web/events/classroom/models/ZQMuteRemoteModel.h"
#include "EventTestSupport.h"
#include "web/events/classroom/audio/ZQJSMuteRemoteAudioEvent.h"

using namespace EventTest;

namespace {

TEST(DerivedCode, MuteRemoteKeepsMutedOutsideItsTable) {
    ZQMuteRemoteModel model;
    EXPECT_FALSE(model.muted());
    // One model runs through all steps, so their order matters: "close" sets the flag, "Open" and
    // the empty text leave it set, "open" clears it and "CLOSE" changes nothing.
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
    ASSERT_TRUE(event->muteRemoteList);
    const QList<ZQMuteRemoteModel>& list = *event->muteRemoteList;
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].uid, QStringLiteral("7"));
    EXPECT_TRUE(list[0].muted());
    // "silence" is not in the table, so this element stays unmuted.
    EXPECT_FALSE(list[1].muted());
    EXPECT_FALSE(list[2].muted());
}

} // namespace
