#include "web/events/container/ZQJSBigScaleListEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(ContainerEvents, BigScaleListDecodesItsParameters) {
    ZQJSBigScaleListEvent scale;
    scale.params = QJsonObject{{"urlSuffixs", QJsonArray{"a.html", "b.html"}}};
    scale.decodeParams();
    EXPECT_EQ(scale.urlSuffixs, QStringList({"a.html", "b.html"}));
}

// A page that sends no list, or something else in its place, leaves the list
// unset; an empty array is an empty list.
TEST(ContainerEvents, BigScaleListTellsAnEmptyListFromNone) {
    const struct {
        QJsonObject params;
        std::optional<QStringList> suffixes;
    } cases[] = {
        {QJsonObject{}, std::nullopt},
        {QJsonObject{{"urlSuffixs", QJsonValue()}}, std::nullopt},
        {QJsonObject{{"urlSuffixs", "a.html"}}, std::nullopt},
        {QJsonObject{{"urlSuffixs", QJsonArray{}}}, QStringList()},
        {QJsonObject{{"urlSuffixs", QJsonArray{"a.html", QJsonValue(), 3}}}, QStringList({"a.html", "3"})},
    };
    for (const auto& c : cases) {
        ZQJSBigScaleListEvent scale;
        scale.params = c.params;
        scale.decodeParams();
        EXPECT_EQ(scale.urlSuffixs, c.suffixes) << QJsonDocument(c.params).toJson().toStdString();
    }
}

} // namespace
