/*
 * Builds flat tables, checks their exact bytes and sizes, and reads them back. SampleTable
 * supplies number lists, a string list, a float and a 64-bit integer, while the real packages
 * supply the text and body cases. A round trip fills the fields, calls getData, which writes them
 * through addFields, and passes the bytes to getRootAs. The last two tests alter bytes in valid
 * buffers to see what the verifiers refuse and what the getters still return.
 */
#include "speech/packages/ZQFlatTable.h"
#include "speech/packages/ZQTcpHeader.h"
#include "speech/packages/ZQTcpPackage.h"
#include "speech/packages/ZQTcpRespBody.h"

#include <bit>
#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so the spaces merely group the bytes by field.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A table with one field of every kind the packages do not cover.
class SampleTable : public ZQFlatTable {
public:
    // The inline widths: two list offsets, the float and the 64-bit integer. After the table's own
    // leading 4 bytes they start at 4, 8, 12 and 16, the positions addFields has to repeat.
    SampleTable() { layOutEmptyTable({4, 4, 4, 8}); }
    explicit SampleTable(Unlaid) {}

    std::shared_ptr<ZQFlatMutableArray> numbers, names;
    float ratio = 0;
    qint64 total = 0;

    // The bytes hold a count and the elements but no element type, so the caller must name the
    // type that numberType had when writing.
    std::shared_ptr<ZQFlatMutableArray> readNumbers(TypeCode type) const {
        return fb_getNumbers(4, numbers, type);
    }
    std::shared_ptr<ZQFlatMutableArray> readNames() const { return fb_getStrings(6, names); }
    float readRatio() const { return fb_get<float>(8, ratio); }
    qint64 readTotal() const { return fb_get<qint64>(10, total); }

    TypeCode numberType = TypeByte;

protected:
    // The first number is the field's entry in the vtable, the second its position inside the
    // table. Getters find a field by its entry alone, so 4, 6, 8 and 10 must match the ones used
    // above.
    void addFields() override {
        fb_addNumbers(numbers, 4, 4, numberType);
        fb_addStrings(names, 6, 8);
        fb_add<float>(ratio, 8, 12);
        fb_add<qint64>(total, 10, 16);
    }
};

} // namespace

TEST(FlatTable, HeaderEntryIsBuiltByteForByteAndTheSameTwice) {
    ZQTcpHeader header("type", "binary");
    // The root offset 0x0e puts the table at 14. Its first word, 8, leads back to the vtable at 6,
    // whose entries 4 and 8 place the two text offsets at 18 and 22. Those lead on to the counts
    // at 26 (18 + 8) and 34 (22 + 12).
    const QByteArray expected = hex("0e000000 0000 0800 0c00 0400 0800 08000000 08000000 0c000000"
                                    "04000000 74797065 06000000 62696e617279");
    EXPECT_EQ(header.getData().toHex(), expected.toHex());
    // A second call must start afresh; appending to the first result would change the offsets and
    // the length.
    EXPECT_EQ(header.getData().toHex(), expected.toHex());

    const auto read = ZQFlatTable::getRootAs<ZQTcpHeader>(expected);
    EXPECT_EQ(read->key(), "type");
    EXPECT_EQ(read->value(), "binary");
}

TEST(FlatTable, UnsetTextLeavesAZeroEntryAndReadsAsNone) {
    ZQTcpHeader header;
    header.setKey("only");
    // Bytes 12 and 13 are the vtable entry of the value, the second field.
    const QByteArray bytes = header.getData();
    EXPECT_EQ(quint8(bytes[12]), 0);
    EXPECT_EQ(quint8(bytes[13]), 0);
    const auto read = ZQFlatTable::getRootAs<ZQTcpHeader>(bytes);
    EXPECT_EQ(read->key(), "only");
    EXPECT_TRUE(read->value().isNull());
}

TEST(FlatTable, NumberVectorsAreUnpaddedAndEmptyListsAbsent) {
    SampleTable empty;
    empty.numbers = std::make_shared<ZQFlatMutableArray>();
    EXPECT_EQ(empty.getData().size(), empty.originSize());

    SampleTable table;
    table.numbers = std::make_shared<ZQFlatMutableArray>(QVariantList{0x61, 0x62});
    const QByteArray bytes = table.getData();
    // A count of 2 and the two bytes, with nothing added to reach a multiple of four.
    EXPECT_EQ(bytes.mid(table.originSize()).toHex(), "020000006162");

    const auto read = ZQFlatTable::getRootAs<SampleTable>(bytes);
    EXPECT_EQ(read->readNumbers(ZQFlatTable::TypeByte)->backendArray, (QVariantList{0x61, 0x62}));
    EXPECT_EQ(read->readNames()->count(), 0);
}

TEST(FlatTable, NumberVectorsRoundTripInEveryWidth) {
    struct Case {
        ZQFlatTable::TypeCode type;
        QVariantList values;
        int width;
    };
    const Case cases[] = {
        {ZQFlatTable::TypeBool, {true, false}, 1},
        {ZQFlatTable::TypeByte, {-1, 127}, 1},
        {ZQFlatTable::TypeUByte, {255u, 0u}, 1},
        {ZQFlatTable::TypeShort, {-2, 300}, 2},
        {ZQFlatTable::TypeUShort, {65535u, 1u}, 2},
        {ZQFlatTable::TypeInt, {-70000, 5}, 4},
        {ZQFlatTable::TypeUInt, {4000000000u, 0u}, 4},
        {ZQFlatTable::TypeLong, {qint64(-1) << 40, qint64(7)}, 8},
        {ZQFlatTable::TypeULong, {quint64(1) << 63, quint64(9)}, 8},
        {ZQFlatTable::TypeFloat, {1.5f, -2.25f}, 4},
        {ZQFlatTable::TypeDouble, {0.1, -1e300}, 8},
        {ZQFlatTable::TypeCode(13), {1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SampleTable table;
        table.numberType = c.type;
        table.numbers = std::make_shared<ZQFlatMutableArray>(c.values);
        const QByteArray bytes = table.getData();
        // An unknown type has width 0: the count is still written, so two values add 4 + 0 * 2 = 4
        // bytes, and reading gives an empty list.
        EXPECT_EQ(bytes.size(), table.originSize() + 4 + c.width * c.values.size());
        const auto read = ZQFlatTable::getRootAs<SampleTable>(bytes);
        const QVariantList back = read->readNumbers(c.type)->backendArray;
        if (c.width == 0) {
            EXPECT_TRUE(back.isEmpty());
            continue;
        }
        ASSERT_EQ(back.size(), c.values.size());
        // Compared as text, so the variant type read back may differ from the one put in.
        for (int i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i].toString(), c.values[i].toString());
    }
}

TEST(FlatTable, StringVectorsAndScalarsRoundTrip) {
    SampleTable table;
    table.names = std::make_shared<ZQFlatMutableArray>(QVariantList{"a", QString::fromUtf8("don’t"), ""});
    table.total = -5;
    table.ratio = std::bit_cast<float>(quint32(0x7fc00001)); // a NaN with a payload
    const auto read = ZQFlatTable::getRootAs<SampleTable>(table.getData());
    EXPECT_EQ(read->readNames()->backendArray, (QVariantList{"a", QString::fromUtf8("don’t"), ""}));
    EXPECT_EQ(read->readTotal(), -5);
    // A NaN is unequal even to itself, so only the bits can show that the payload survived.
    EXPECT_EQ(std::bit_cast<quint32>(read->readRatio()), 0x7fc00001u);

    table.ratio = 0.1f;
    const auto again = ZQFlatTable::getRootAs<SampleTable>(table.getData());
    EXPECT_EQ(std::bit_cast<quint32>(again->readRatio()), std::bit_cast<quint32>(0.1f));
}

TEST(FlatTable, FieldsBeyondAShorterVtableReadAsDefaults) {
    // A header entry has a vtable of two fields; read as a reply, the message
    // and the server time lie beyond it.
    const auto reply = ZQFlatTable::getRootAs<ZQTcpRespBody>(ZQTcpHeader("k", "v").getData());
    EXPECT_EQ(reply->code(), "k");
    EXPECT_EQ(reply->data(), "v");
    EXPECT_TRUE(reply->message().isNull());
    EXPECT_EQ(reply->serverTime(), 0u);
}

TEST(FlatTable, VerifierChecksTheRootTable) {
    const QByteArray valid = ZQTcpHeader("type", "binary").getData();
    // A table at 4 whose vtable (at 12) lies after it, as reference builders
    // write when tables share one vtable.
    const QByteArray vtableAfter = hex("04000000 f8ffffff 00000000 0600 0800 0400");
    // The table is at 14, so an offset of 2 puts the 8-byte vtable at 12 to 20.
    QByteArray overlapping = valid;
    overlapping[14] = 2; // vtable 2 bytes before the table: runs into it
    // The vtable at 6 now claims 112 bytes in a buffer of 44.
    QByteArray vtableBeyond = valid;
    vtableBeyond[6] = char(0x70); // vtable size past the end
    QByteArray rootBeyond = valid;
    rootBeyond[0] = char(valid.size());
    // The offset becomes 0x80000080, or -2147483520, which puts the vtable at 14 + 2147483520.
    QByteArray hugeOffset = valid;
    hugeOffset[14] = char(0x80); // soffset far below zero: vtable beyond any buffer
    hugeOffset[17] = char(0x80);

    const struct {
        const char* name;
        QByteArray bytes;
        bool passes;
    } cases[] = {
        {"valid", valid, true},
        {"vtable after the table", vtableAfter, true},
        {"empty", {}, false},
        {"three bytes", hex("0e0000"), false},
        {"root beyond the end", rootBeyond, false},
        {"vtable overlaps the table", overlapping, false},
        {"vtable beyond the end", vtableBeyond, false},
        {"offset that would wrap", hugeOffset, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQFlatTable::verifier(c.bytes), c.passes) << c.name;
}

TEST(FlatTable, CountsAreBoundedByTheBytesThatRemain) {
    ZQTcpPackage package;
    package.setBodyData("abc");
    QByteArray bytes = package.getData();
    ASSERT_TRUE(ZQTcpPackage::verify(bytes));
    // The body's count says four billion bytes follow.
    const qsizetype countAt = package.originSize();
    // The count is little-endian, so its top byte turns 3 into 0xf0000003.
    bytes[countAt + 3] = char(0xf0);
    EXPECT_TRUE(ZQFlatTable::verifier(bytes)); // the root table itself is sound
    EXPECT_FALSE(ZQTcpPackage::verify(bytes));
    // Reading without verifying first must also yield an empty body, not run past the end.
    const auto read = ZQFlatTable::getRootAs<ZQTcpPackage>(bytes);
    EXPECT_TRUE(read->bodyData().isEmpty());
    EXPECT_EQ(read->body()->count(), 0);
}
