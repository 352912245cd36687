#include "RequestTestSupport.h"
#include "http/ZQRequestEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Parses a multipart body with Node's own form-data parser (the fetch API's
// Response.formData()) and prints its entries as JSON.
const char* nodeParser = R"JS(
const fs = require('fs');
const [contentType, bodyPath] = process.argv.slice(1);
new Response(fs.readFileSync(bodyPath), { headers: { 'content-type': contentType } })
  .formData()
  .then(async (form) => {
    const entries = [];
    for (const [name, value] of form.entries()) {
      if (typeof value === 'string') entries.push({ name, value });
      else entries.push({ name, filename: value.name, type: value.type,
                          base64: Buffer.from(await value.arrayBuffer()).toString('base64') });
    }
    console.log(JSON.stringify(entries));
  })
  .catch((error) => { console.error(String(error)); process.exit(2); });
)JS";

QJsonArray parseWithNode(const QByteArray& contentType, const QByteArray& body) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return {};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("body")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(body);
    file.close();
    QProcess process;
    process.start(node, {QStringLiteral("-e"), QString::fromLatin1(nodeParser),
                         QString::fromLatin1(contentType), file.fileName()});
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << "node could not parse the body: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

TEST_F(RequestsTest, MultipartBodyParsesWithAnIndependentParser) {
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node is not installed";
    platform.route("POST", "/upload",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0})"); });

    // Bytes that look like a boundary line and every byte value in the file part.
    QByteArray binary = "\r\n--Boundary+0000000000000000\r\n";
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    auto request =
        TestRequest::make(url("/upload"), QJsonObject{{"roomId", "r1"}, {"tags", QJsonArray{"a", "b"}}});
    request->httpMethod = QStringLiteral("post");
    request->kind = ZQRequest::Json; // form parts win over the JSON kind
    request->setFormData(
        {ZQRequestFormData::formDataWithData(binary, "log", "engine.log", "application/octet-stream"),
         ZQRequestFormData::formDataWithData("{}", "meta", QString::fromUtf8("名\"字.json"),
                                             "application/json")});
    auto outcome = sendAndWait(request);
    EXPECT_FALSE(outcome->error) << describe(outcome->error);
    ASSERT_EQ(platform.requests().size(), 1);
    const PlatformRequest seen = platform.requests().first();

    const QByteArray contentType = seen.header("content-type");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^multipart/form-data; boundary=Boundary\\+[0-9A-F]{16}$"))
                    .match(QString::fromLatin1(contentType))
                    .hasMatch())
        << contentType.toStdString();

    const QJsonArray entries = parseWithNode(contentType, seen.body);
    ASSERT_EQ(entries.size(), 5) << QJsonDocument(entries).toJson().toStdString();
    EXPECT_EQ(entries[0].toObject(), (QJsonObject{{"name", "roomId"}, {"value", "r1"}}));
    EXPECT_EQ(entries[1].toObject(), (QJsonObject{{"name", "tags[]"}, {"value", "a"}}));
    EXPECT_EQ(entries[2].toObject(), (QJsonObject{{"name", "tags[]"}, {"value", "b"}}));
    const QJsonObject log = entries[3].toObject();
    EXPECT_EQ(log["name"], "log");
    EXPECT_EQ(log["filename"], "engine.log");
    EXPECT_EQ(log["type"], "application/octet-stream");
    EXPECT_EQ(QByteArray::fromBase64(log["base64"].toString().toLatin1()), binary);
    const QJsonObject meta = entries[4].toObject();
    EXPECT_EQ(meta["name"], "meta");
    // The quote cannot end the header early; it travels escaped.
    EXPECT_TRUE(meta["filename"].toString().startsWith(QString::fromUtf8("名")));
    EXPECT_TRUE(meta["filename"].toString().endsWith(QStringLiteral("字.json")));
    EXPECT_EQ(QByteArray::fromBase64(meta["base64"].toString().toLatin1()), "{}");
}

TEST(RequestEncoding, BoundariesDifferBetweenBodies) {
    const QByteArray first = ZQRequestEncoding::makeBoundary();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Boundary\\+[0-9A-F]{16}$"))
                    .match(QString::fromLatin1(first))
                    .hasMatch());
    EXPECT_NE(first, ZQRequestEncoding::makeBoundary());
}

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
    EXPECT_EQ(ZQRequestEncoding::acceptLanguage({"a", "b", "c", "d", "e", "f", "g", "h"}),
              "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5");
    EXPECT_EQ(ZQRequestEncoding::userAgent("Tandeo", "1.2.0", "12"), "Tandeo/1.2.0 (Mac OS X 12)");
    EXPECT_EQ(ZQRequestEncoding::userAgent(QString::fromUtf8("Tändeo"), "1.0", "12"),
              "Tandeo/1.0 (Mac OS X 12)");
}

} // namespace
