#include "ZQQuitSignals.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each quit signal reaches the program as one request to quit, through the
// event loop and not from inside the handler; the handlers it replaced come
// back when it goes.
TEST(ZQQuitSignals, eachQuitSignalAsksToQuitThroughTheEventLoop) {
    for (const int signal : ZQQuitSignals::Signals) {
        SCOPED_TRACE(signal);
        struct sigaction before = {};
        ASSERT_EQ(::sigaction(signal, nullptr, &before), 0);
        {
            ZQQuitSignals quit;
            ASSERT_TRUE(quit.isInstalled());
            QSignalSpy asked(&quit, &ZQQuitSignals::quitRequested);
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_EQ(asked.size(), 0);
            EXPECT_EQ(quit.received(), 0);
            ASSERT_TRUE(TestSupport::waitFor([&] { return asked.size() == 1; }));
            EXPECT_EQ(asked.first().first().toInt(), signal);
            EXPECT_EQ(quit.received(), signal);
        }
        struct sigaction after = {};
        ASSERT_EQ(::sigaction(signal, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

} // namespace
