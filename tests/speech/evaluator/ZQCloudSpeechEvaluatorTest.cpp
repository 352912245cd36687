/*
 * Checks the evaluator in situations that need no recording and no service: the idle start,
 * closing, and an interruption with nothing to interrupt. The fixture gathers status changes and
 * debug events, so a test can compare the final state as well as what was announced on the way to
 * it.
 */
#include "speech/evaluator/ZQCloudSpeechEvaluator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    std::shared_ptr<ZQCloudSpeechConfiguration> configuration =
        std::make_shared<ZQCloudSpeechConfiguration>([] { return QStringLiteral("device"); });
    QList<ZQCloudSpeechEvaluator::Status> statuses;
    QList<std::pair<QString, QVariantMap>> events;
    std::unique_ptr<ZQCloudSpeechEvaluator> evaluator;

    Fixture() {
        configuration->setUserId(QStringLiteral("42"));
        // Gives the configuration a track id before the evaluator is used, as the close event is
        // expected to carry it.
        configuration->refreshTrackId();
        // No reporter holder is passed, since these tests never get as far as uploading or
        // reporting.
        evaluator = ZQCloudSpeechEvaluator::evaluatorWithConfiguration(
            configuration, [this] { statuses.append(evaluator->status()); }, {});
        evaluator->setDebugHandler([this](const QString& key, const QVariantMap& information) {
            events.append({key, information});
        });
    }
};

TEST(ZQCloudSpeechEvaluator, StartsIdleWithoutAnyCall) {
    Fixture f;
    EXPECT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Idle);
    EXPECT_FALSE(f.evaluator->error());
    EXPECT_TRUE(f.evaluator->results().isEmpty());
    EXPECT_TRUE(f.statuses.isEmpty());
}

// The second close() has to pass silently, or a listener would handle the same end twice.
TEST(ZQCloudSpeechEvaluator, CloseTwiceChangesTheStatusOnceWithOneDebugEvent) {
    Fixture f;
    f.evaluator->close();
    f.evaluator->close();
    EXPECT_EQ(f.statuses, QList<ZQCloudSpeechEvaluator::Status>{ZQCloudSpeechEvaluator::Closed});
    ASSERT_EQ(f.events.size(), 1);
    EXPECT_EQ(f.events[0].first, QStringLiteral("ZQCloudSpeechEvaluator_Closed"));
    EXPECT_EQ(f.events[0].second, (QVariantMap{{"trackId", f.configuration->trackId()}}));
}

TEST(ZQCloudSpeechEvaluator, InterruptionOutsideARecordingChangesNothing) {
    Fixture f;
    f.evaluator->interrupted();
    EXPECT_EQ(f.evaluator->status(), ZQCloudSpeechEvaluator::Idle);
    EXPECT_TRUE(f.statuses.isEmpty());
    EXPECT_TRUE(f.events.isEmpty());
}

} // namespace
