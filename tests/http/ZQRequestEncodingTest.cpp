/*
 * Checks the pure text helpers behind a request: multipart boundaries, form encoding of JSON
 * parameters, and the language and user-agent headers. No server is involved; each result is
 * compared with an exact string or pattern.
 */
#include "http/ZQRequestEncoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(RequestEncoding, BoundariesDifferBetweenBodies) {
    const QByteArray first = ZQRequestEncoding::makeBoundary();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Boundary\\+[0-9A-F]{16}$"))
                    .match(QString::fromLatin1(first))
                    .hasMatch());
    EXPECT_NE(first, ZQRequestEncoding::makeBoundary());
}

// Members come out in key order, so "a" precedes "z". Slash and question mark stay as they are,
// while "=", "&" and "+" are escaped. Null gives a bare name, false gives 0, and o[k][] names an
// array inside an object.
TEST(RequestEncoding, FormEncoding) {
    struct Case {
        QJsonValue parameters;
        QByteArray encoded;
    } cases[] = {
        {QJsonValue(QJsonValue::Undefined), ""},
        {QJsonObject{}, ""},
        {QJsonObject{{"courseType", 0}}, "courseType=0"},
        {QJsonObject{{"z", 1.5}, {"a", "ä/?=&+"}}, "a=%C3%A4/?%3D%26%2B&z=1.5"},
        {QJsonObject{{"n", QJsonValue::Null}, {"t", false}}, "n&t=0"},
        {QJsonObject{{"o", QJsonObject{{"k", QJsonArray{1}}}}}, "o%5Bk%5D%5B%5D=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQRequestEncoding::formEncoded(c.parameters), c.encoded);
}

TEST(RequestEncoding, AcceptLanguageAndUserAgent) {
    EXPECT_EQ(ZQRequestEncoding::acceptLanguage({"en-US"}), "en-US;q=1");
    EXPECT_EQ(ZQRequestEncoding::acceptLanguage({"zh-Hans-CN", "en"}), "zh-Hans-CN;q=1, en;q=0.9");
    // The weight falls by 0.1 per language and the list stops after six, so "g" and "h" are
    // dropped.
    EXPECT_EQ(ZQRequestEncoding::acceptLanguage({"a", "b", "c", "d", "e", "f", "g", "h"}),
              "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5");
    EXPECT_EQ(ZQRequestEncoding::userAgent("Tandeo", "1.2.0", "12"), "Tandeo/1.2.0 (Mac OS X 12)");
    EXPECT_EQ(ZQRequestEncoding::userAgent(QString::fromUtf8("Tändeo"), "1.0", "12"),
              "Tandeo/1.0 (Mac OS X 12)");
}

} // namespace
