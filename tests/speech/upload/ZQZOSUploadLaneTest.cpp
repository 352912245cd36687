#include "speech/upload/ZQZOSUploadLane.h"
#include "TestSupport.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {

// The program ends with uploads still holding the lane's permits: a step
// that waits for one must not hold the lane's teardown, and a permit given
// back after the lane went must do no harm.
TEST(ZQZOSUploadLane, GoingAwayFreesAStepThatWaitsForAPermit) {
    auto lane = std::make_unique<ZQZOSUploadLane>(1);
    ZQZOSUploadLane* const raw = lane.get();
    std::promise<ZQZOSUploadLane::Permit> first;
    raw->post([raw, &first] { first.set_value(raw->acquire()); });
    ZQZOSUploadLane::Permit held = first.get_future().get();
    ASSERT_TRUE(held);

    std::atomic<bool> waiting{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> gotOne{false};
    raw->post([&] {
        waiting = true;
        gotOne = bool(raw->acquire());
        ended = true;
    });
    ASSERT_TRUE(TestSupport::waitFor([&] { return waiting.load(); }));
    lane.reset();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(gotOne);
    held.reset();
}

} // namespace
