/*
 * Gives the event its params directly and calls decodeParams: an object fills the fields, while an
 * array leaves url empty.
 */
#include "web/events/container/ZQJSIMEvent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(ContainerEvents, IMDecodesOnlyAnObject) {
    ZQJSIMEvent im;
    im.params = QJsonObject{{"url", "https://im.example/a b"}, {"scaleWidth", 0.5}, {"scaleHeight", "x"}};
    im.decodeParams();
    EXPECT_EQ(im.url, "https://im.example/a b");
    EXPECT_DOUBLE_EQ(im.scaleWidth, 0.5);
    // The text "x" is no number, so scaleHeight reads as 0.
    EXPECT_DOUBLE_EQ(im.scaleHeight, 0);
    ZQJSIMEvent notObject;
    notObject.params = QJsonArray{"https://im.example"};
    notObject.decodeParams();
    EXPECT_TRUE(notObject.url.isEmpty());
}

} // namespace
