/*
 * Checks the speech packages against independent tools. Packages built by the code under test are
 * decoded with flatc and run through the FlatBuffers verifier, and in the other direction replies
 * built by flatc are parsed by the code under test. Small helpers turn flatc's JSON into plain
 * maps and bytes for comparison. A reply is nested: its table is a complete buffer of its own,
 * carried as the body bytes of an outer package. The verify code comes from the settings, so tests
 * that look at it set it for their own scope before building.
 */
#include "speech/packages/ZQCloudFlatBuffers.h"
#include "FlatcPeer.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "platform/settings/ZQSettings.h"
#include "speech/packages/ZQFlatTable.h"

#include <QJsonArray>
#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A package without a header gives an empty map. If a key came twice, the last value would win.
QMap<QString, QString> headerOf(const QJsonObject& package) {
    QMap<QString, QString> header;
    for (const QJsonValue& entry : package.value("header").toArray())
        header.insert(entry["key"].toString(), entry["value"].toString());
    return header;
}

// flatc writes the signed body elements as JSON numbers, and the cast brings the byte back: -123
// becomes 0x85. A missing body gives empty bytes.
QByteArray bodyOf(const QJsonObject& package) {
    QByteArray body;
    for (const QJsonValue& value : package.value("body").toArray())
        body.append(char(value.toInt()));
    return body;
}

// The reverse of bodyOf(). The schema's body elements are signed, so 0x85 has to be written as
// -123, because 133 does not fit a signed byte.
QJsonArray signedBytes(const QByteArray& bytes) {
    QJsonArray array;
    for (char byte : bytes)
        array.append(int(qint8(byte)));
    return array;
}

// A reply package built entirely by the reference builder.
QByteArray referenceReply(const QJsonObject& reply) {
    // The reply table is built first as a separate buffer, since its finished bytes are the body
    // of the outer package.
    const QByteArray body = FlatcPeer::build(reply, "ZQTcpRespBody");
    return FlatcPeer::build(QJsonObject{
        {"header", QJsonArray{QJsonObject{{"key", "method"}, {"value", "result"}},
                              QJsonObject{{"key", "type"}, {"value", "json"}}}},
        {"body", signedBytes(body)},
    });
}

// The reference FlatBuffers verifier (libflatbuffers-dev, alignment checks off,
// as the packages are written unaligned) over the packages we build. The table
// descriptions below are what flatc --cpp writes for speech_packages.fbs, except
// that texts are checked as byte vectors: the service's format writes them
// without the terminating zero that the reference string check insists on.
struct Header : private flatbuffers::Table {
    // 4 and 6 are places in the vtable, which begins with two 16-bit sizes, followed by a 16-bit
    // entry for each field. The first field is therefore found at 4 and the second at 6.
    const flatbuffers::String* key() const { return GetPointer<const flatbuffers::String*>(4); }
    const flatbuffers::String* value() const { return GetPointer<const flatbuffers::String*>(6); }
    // The order of the checks matters: VerifyOffset makes sure that a field's offset stays within
    // the buffer before key() or value() follows it, and the chain ends at the first failure. A
    // field that is absent passes.
    bool Verify(flatbuffers::Verifier& verifier) const {
        return VerifyTableStart(verifier) && VerifyOffset(verifier, 4) &&
               verifier.VerifyVector(bytes(key())) && VerifyOffset(verifier, 6) &&
               verifier.VerifyVector(bytes(value())) && verifier.EndTable();
    }
    // Both types are laid out as a 32-bit count followed by the bytes, so the cast changes only
    // which check is applied.
    static const flatbuffers::Vector<uint8_t>* bytes(const flatbuffers::String* text) {
        return reinterpret_cast<const flatbuffers::Vector<uint8_t>*>(text);
    }
};

struct Package : private flatbuffers::Table {
    const flatbuffers::Vector<flatbuffers::Offset<Header>>* header() const {
        return GetPointer<const flatbuffers::Vector<flatbuffers::Offset<Header>>*>(4);
    }
    const flatbuffers::Vector<int8_t>* body() const {
        return GetPointer<const flatbuffers::Vector<int8_t>*>(6);
    }
    // VerifyVector covers the list of offsets itself. Only then may VerifyVectorOfTables follow
    // those offsets and call Verify on each Header.
    bool Verify(flatbuffers::Verifier& verifier) const {
        return VerifyTableStart(verifier) && VerifyOffset(verifier, 4) && verifier.VerifyVector(header()) &&
               verifier.VerifyVectorOfTables(header()) && VerifyOffset(verifier, 6) &&
               verifier.VerifyVector(body()) && verifier.EndTable();
    }
};

bool referenceVerifies(const QByteArray& bytes) {
    flatbuffers::Verifier::Options options;
    options.check_alignment = false;
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                   options);
    // The null argument means that no file identifier is expected in the buffer.
    return verifier.VerifyBuffer<Package>(nullptr);
}

} // namespace

TEST(SpeechPackages, InitPackageDecodesWithTheReferenceTools) {
    TestSupport::ScopedSettings settings({{ZQSettings::SpeechVerifyCode, "a1f3"}});
    // The curly apostrophe takes three bytes in UTF-8, so this text has 10 characters but 12
    // bytes. A contentLength counted in characters would therefore be noticed.
    const QString apostrophe = QString::fromUtf8("Don’t stop");
    const QVariantMap options{{"refText", apostrophe}, {"appId", "app-1"}, {"rank", 100}};
    const QByteArray bytes = ZQCloudFlatBuffers::binaryWithDictionary(options, "app-1", "track-9");

    const QJsonObject decoded = FlatcPeer::decode(bytes);
    const QMap<QString, QString> header = headerOf(decoded);
    const QByteArray body = bodyOf(decoded);
    EXPECT_EQ(header, (QMap<QString, QString>{{"method", "init"},
                                              {"type", "json"},
                                              {"appId", "app-1"},
                                              {"magicNumber", "track-9"},
                                              {"version", "v1.9.0"},
                                              {"verifyCode", "a1f3"},
                                              {"contentLength", QString::number(body.size())}}));
    // Compared as a parsed map, so the order of the keys in the JSON text does not matter.
    EXPECT_EQ(ZQCloudFlatBuffers::dictionaryWithJsonString(QString::fromUtf8(body)).toMap(), options);
    EXPECT_TRUE(body.contains(apostrophe.toUtf8()));
    EXPECT_EQ(header.value("contentLength").toInt(),
              ZQCloudFlatBuffers::dictToJsonStr(options).toUtf8().size());
    // A buffer begins with the little-endian offset of its root table, so this pins the root at
    // byte 14.
    EXPECT_EQ(bytes.left(4).toHex(), "0e000000");
}

TEST(SpeechPackages, StreamPackagesCarryTheStopFlagAndRawAudio) {
    QByteArray audio;
    // 7 and 256 share no factor, so 300 steps pass through all 256 byte values, including zero and
    // those with the top bit set.
    for (int i = 0; i < 300; ++i)
        audio.append(char(i * 7));
    const struct {
        QByteArray data;
        bool stop;
    } cases[] = {{audio, false}, {audio, true}, {{}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.size());
        const QJsonObject decoded =
            FlatcPeer::decode(ZQCloudFlatBuffers::binaryWithData(c.data, "app-1", "track-9", c.stop));
        const QMap<QString, QString> header = headerOf(decoded);
        EXPECT_EQ(header.value("method"), "stream");
        EXPECT_EQ(header.value("type"), "binary");
        EXPECT_EQ(header.value("stop"), c.stop ? "1" : "0");
        EXPECT_EQ(header.value("contentLength"), QString::number(c.data.size()));
        // Without audio the body field is left out altogether instead of being written as an empty
        // vector, while contentLength is still sent as 0.
        EXPECT_EQ(decoded.contains("body"), !c.data.isEmpty());
        EXPECT_EQ(bodyOf(decoded), c.data);
    }
}

TEST(SpeechPackages, MissingValuesAreLeftOut) {
    TestSupport::ScopedSettings settings({{ZQSettings::SpeechVerifyCode, ""}});
    // JSON has no date type, and the builder treats this map as one it cannot write: the package
    // is still built, but without a body and with a length of 0.
    const QVariantMap notJson{{"when", QDateTime::currentDateTime()}};
    const QJsonObject decoded = FlatcPeer::decode(ZQCloudFlatBuffers::binaryWithDictionary(notJson, {}, "t"));
    const QMap<QString, QString> header = headerOf(decoded);
    EXPECT_FALSE(header.contains("appId"));
    EXPECT_FALSE(header.contains("verifyCode"));
    EXPECT_FALSE(header.contains("stop"));
    EXPECT_EQ(header.value("contentLength"), "0");
    EXPECT_FALSE(decoded.contains("body"));
}

TEST(SpeechPackages, VerifyCodeIsFourHexadecimalCharacters) {
    // Several rows target checks that are too loose: 0x1f parses as a number, a final newline can
    // slip past a pattern that ends in a dollar sign, and the full-width digits count as digits in
    // Unicode but not in ASCII.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"a1f3", true},    {"A1F3", true},  {"0000", true},      {"a1f", false},
        {"a1f35", false},  {"g123", false}, {"0x1f", false},     {" a1f", false},
        {"a1f3\n", false}, {"", false},     {"１２３４", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQCloudFlatBuffers::isVerifyCode(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// A wrong verification text is an error worth one line, not one per package;
// the packages still carry it as set.
TEST(SpeechPackages, WrongVerifyCodeIsLoggedOnce) {
    QStringList errors;
    // Held by pointer so that capturing can end before the last checks. The texts are copied into
    // errors, which outlives it.
    auto log = std::make_unique<TestSupport::LogCapture>();
    // The count runs on across the steps, so their order matters. 7e2 logs one error for its first
    // six packages, beef is valid and adds none, beef! makes it two, and 7e2 makes it three
    // because it returns after other codes.
    const struct {
        const char* code;
        int errorsAfter; // errors logged so far, after three packages with this code
        bool inHeader;
    } steps[] = {
        {"7e2", 1, true}, {"7e2", 1, true}, {"beef", 1, true}, {"beef!", 2, true},
        {"7e2", 3, true}, {"", 4, false},   {"", 4, false},    {"C0DE", 4, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        TestSupport::ScopedSettings settings({{ZQSettings::SpeechVerifyCode, step.code}});
        // Three packages in a row, the last with the stop flag, show that repeating a code within
        // a stream adds no further lines.
        for (int i = 0; i < 3; ++i) {
            const QMap<QString, QString> header =
                headerOf(FlatcPeer::decode(ZQCloudFlatBuffers::binaryWithData("ab", "app-1", "t", i == 2)));
            EXPECT_EQ(header.contains("verifyCode"), step.inHeader);
            EXPECT_EQ(header.value("verifyCode"), QString::fromLatin1(step.inHeader ? step.code : ""));
        }
        errors = log->texts(QtCriticalMsg);
        EXPECT_EQ(errors.size(), step.errorsAfter) << errors.join('\n').toStdString();
    }
    log.reset();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().contains(ZQSettings::SpeechVerifyCode)) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains("7e2")) << errors.first().toStdString();
}

TEST(SpeechPackages, RepliesFromTheReferenceBuilderParse) {
    const QByteArray bytes = referenceReply(QJsonObject{
        {"code", "10000"},
        {"message", "success"},
        {"data", R"({"overall":92,"words":[{"word":"hi"}]})"},
        {"serverTime", qint64(1700000000123)},
    });
    ASSERT_FALSE(bytes.isEmpty());
    // The reference builder shares the header entries' vtable with the root
    // table, so the root's vtable lies after it.
    const qint32 rootOffset =
        qFromLittleEndian<qint32>(bytes.constData() + qFromLittleEndian<quint32>(bytes.constData()));
    // A table starts with a signed offset that is subtracted from its own position to find the
    // vtable, so a negative value means that the vtable lies behind the table. This makes sure the
    // input really has that layout, which a parser reading the offset as unsigned would get wrong.
    EXPECT_LT(rootOffset, 0);

    const std::optional<QVariantMap> result = ZQCloudFlatBuffers::parseData(bytes);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("code"), "10000");
    EXPECT_EQ(result->value("message"), "success");
    // data travels as JSON text inside the reply, and the parser has to hand it back as a map.
    EXPECT_EQ(result->value("data").toMap().value("overall").toInt(), 92);
    EXPECT_EQ(result->value("data").toMap().value("words").toList().size(), 1);
}

TEST(SpeechPackages, BrokenRepliesAreHandled) {
    // Data that does not parse costs only that one field: the code is kept, and the raw text is
    // not passed on in its place.
    const QByteArray notJson = referenceReply(QJsonObject{{"code", "40001"}, {"data", "{not json"}});
    std::optional<QVariantMap> result = ZQCloudFlatBuffers::parseData(notJson);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("code"), "40001");
    EXPECT_FALSE(result->contains("data"));
    EXPECT_FALSE(result->contains("message"));

    // A package whose body is not a reply table at all.
    result = ZQCloudFlatBuffers::parseData(ZQCloudFlatBuffers::binaryWithData("xy", "a", "t", false));
    // The outer package can be read, so there is a result, though an empty one. No result at all
    // is kept for bytes that are not a package, as below.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());

    QByteArray rootBeyond = notJson;
    // Overwrites the root offset in the first four bytes so that it points 10 bytes past the end
    // of the buffer.
    qToLittleEndian<quint32>(quint32(notJson.size() + 10), rootBeyond.data());
    EXPECT_FALSE(ZQCloudFlatBuffers::parseData(rootBeyond));
    // Two bytes cannot even hold the 32-bit root offset.
    EXPECT_FALSE(ZQCloudFlatBuffers::parseData(QByteArray("\x01\x00", 2)));
}

TEST(ReferenceVerifier, AcceptsEveryPackageWeBuild) {
    // Three shapes of package: an init with text outside ASCII, a large block of audio whose bytes
    // are negative as signed values, and a stop package without audio.
    const QByteArray packages[] = {
        ZQCloudFlatBuffers::binaryWithDictionary({{"refText", QString::fromUtf8("Don’t")}}, "app", "track"),
        ZQCloudFlatBuffers::binaryWithData(QByteArray(10240, char(0x85)), "app", "track", false),
        ZQCloudFlatBuffers::binaryWithData({}, {}, "track", true),
    };
    for (const QByteArray& bytes : packages) {
        EXPECT_TRUE(referenceVerifies(bytes));
        // A body count beyond the bytes is refused by the reference and by ours.
        QByteArray broken = bytes;
        broken.chop(1);
        // The two verdicts are compared with each other, so the parser may neither accept what the
        // reference refuses nor refuse what it accepts.
        EXPECT_EQ(referenceVerifies(broken), ZQCloudFlatBuffers::parseData(broken).has_value());
        // GetRoot follows the root offset without checking it, so it is used on the intact bytes
        // and not on the shortened copy.
        const auto* package = flatbuffers::GetRoot<Package>(bytes.constData());
        ASSERT_NE(package->header(), nullptr);
        EXPECT_EQ(package->header()->Get(0)->key()->str(), "method");
        EXPECT_EQ(package->header()->Get(0)->value()->size(),
                  package->header()->Get(0)->value()->str().size());
    }
}
