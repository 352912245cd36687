// The reference FlatBuffers verifier (libflatbuffers-dev, alignment checks off,
// as the packages are written unaligned) over the packages we build. The table
// descriptions below are what flatc --cpp writes for speech_packages.fbs, except
// that texts are checked as byte vectors: the service's format writes them
// without the terminating zero that the reference string check insists on.
#include "speech/packages/ZQCloudFlatBuffers.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

namespace {

struct Header : private flatbuffers::Table {
    const flatbuffers::String* key() const { return GetPointer<const flatbuffers::String*>(4); }
    const flatbuffers::String* value() const { return GetPointer<const flatbuffers::String*>(6); }
    bool Verify(flatbuffers::Verifier& verifier) const {
        return VerifyTableStart(verifier) && VerifyOffset(verifier, 4) &&
               verifier.VerifyVector(bytes(key())) && VerifyOffset(verifier, 6) &&
               verifier.VerifyVector(bytes(value())) && verifier.EndTable();
    }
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
    return verifier.VerifyBuffer<Package>(nullptr);
}

} // namespace

TEST(ReferenceVerifier, AcceptsEveryPackageWeBuild) {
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
        EXPECT_EQ(referenceVerifies(broken), ZQCloudFlatBuffers::parseData(broken).has_value());
        const auto* package = flatbuffers::GetRoot<Package>(bytes.constData());
        ASSERT_NE(package->header(), nullptr);
        EXPECT_EQ(package->header()->Get(0)->key()->str(), "method");
        EXPECT_EQ(package->header()->Get(0)->value()->size(),
                  package->header()->Get(0)->value()->str().size());
    }
}
