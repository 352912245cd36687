#include "web/events/container/ZQJSBigScaleListEvent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(ContainerEvents, BigScaleListDecodesItsParameters) {
    ZQJSBigScaleListEvent scale;
    scale.params = QJsonObject{{"urlSuffixs", QJsonArray{"a.html", "b.html"}}};
    scale.decodeParams();
    EXPECT_EQ(scale.urlSuffixs, QStringList({"a.html", "b.html"}));
}

} // namespace
