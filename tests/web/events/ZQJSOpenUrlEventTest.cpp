/*
 * Decodes one object and expects url and type to arrive unchanged, with the query string and the
 * capitals kept.
 */
#include "web/events/container/ZQJSOpenUrlEvent.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(ContainerEvents, OpenUrlDecodesItsParameters) {
    ZQJSOpenUrlEvent open;
    open.params = QJsonObject{{"url", "https://a.example/x?y=1"}, {"type", "BROWSER"}};
    open.decodeParams();
    EXPECT_EQ(open.url, "https://a.example/x?y=1");
    EXPECT_EQ(open.type, "BROWSER");
}

} // namespace
