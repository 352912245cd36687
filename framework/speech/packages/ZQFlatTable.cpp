/*
 * Reads and builds FlatBuffers tables over a shared byte buffer. When reading, a table is a
 * position in the buffer: fb_offset finds a field through the vtable, and the getters follow
 * relative offsets to strings, vectors and child tables. When building, getData trims the buffer
 * to the fixed part and addFields appends the variable-length payloads behind it, each slot
 * storing the distance to its payload. The static checks work on raw bytes, and verifyTable has to
 * pass before verifyVector or verifyString is asked about that table.
 */
#include "ZQFlatTable.h"

#include <functional>
#include <optional>

namespace {

// The bytes of a vector element of a number list, in the type code's width.
void appendNumber(QByteArray& out, const QVariant& value, ZQFlatTable::TypeCode type) {
    // Eight bytes hold the widest type; only the type's own width is appended at the end.
    char bytes[8] = {};
    switch (type) {
    case ZQFlatTable::TypeBool:
        bytes[0] = value.toBool() ? 1 : 0;
        break;
    case ZQFlatTable::TypeInt8:
    case ZQFlatTable::TypeUint8:
    case ZQFlatTable::TypeByte:
    case ZQFlatTable::TypeUByte:
        // Keeps the low byte, so one branch serves signed and unsigned: -1 becomes 0xff and 300
        // becomes 44.
        bytes[0] = char(value.toLongLong() & 0xff);
        break;
    case ZQFlatTable::TypeShort:
    case ZQFlatTable::TypeUShort:
        qToLittleEndian<quint16>(quint16(value.toLongLong()), bytes);
        break;
    case ZQFlatTable::TypeInt:
    case ZQFlatTable::TypeUInt:
        qToLittleEndian<quint32>(quint32(value.toLongLong()), bytes);
        break;
    case ZQFlatTable::TypeLong:
        qToLittleEndian<qint64>(value.toLongLong(), bytes);
        break;
    case ZQFlatTable::TypeULong:
        // The unsigned conversion keeps values above the signed 64-bit maximum.
        qToLittleEndian<quint64>(value.toULongLong(), bytes);
        break;
    case ZQFlatTable::TypeFloat:
        qToLittleEndian<float>(value.toFloat(), bytes);
        break;
    case ZQFlatTable::TypeDouble:
        qToLittleEndian<double>(value.toDouble(), bytes);
        break;
    default:
        return;
    }
    out.append(bytes, ZQFlatTable::fb_number_length(type));
}

// Narrow integers are widened to int or uint so that the variant holds a plain number. The type
// code decides the sign: byte 0xff reads as -1 for TypeByte and 255 for TypeUByte.
QVariant readNumber(const ZQFlatMutableData& bb, qint64 position, ZQFlatTable::TypeCode type) {
    switch (type) {
    case ZQFlatTable::TypeBool:
        return bb.getBool(position);
    case ZQFlatTable::TypeInt8:
    case ZQFlatTable::TypeByte:
        return int(bb.getInt8(position));
    case ZQFlatTable::TypeUint8:
    case ZQFlatTable::TypeUByte:
        return uint(bb.getUint8(position));
    case ZQFlatTable::TypeShort:
        return int(bb.getInt16(position));
    case ZQFlatTable::TypeUShort:
        return uint(bb.getUint16(position));
    case ZQFlatTable::TypeInt:
        return bb.getInt32(position);
    case ZQFlatTable::TypeUInt:
        return bb.getUint32(position);
    case ZQFlatTable::TypeLong:
        return bb.getInt64(position);
    case ZQFlatTable::TypeULong:
        return bb.getUint64(position);
    case ZQFlatTable::TypeFloat:
        return bb.getFloat(position);
    case ZQFlatTable::TypeDouble:
        return bb.getDouble(position);
    default:
        return {};
    }
}

void appendUint32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

} // namespace

bool ZQFlatTable::verifier(const QByteArray& bytes) {
    const ZQFlatMutableData bb(bytes);
    return bb.length() >= 4 && verifyTable(bb, bb.getUint32(0));
}

// Checks one table's own structure; what its fields point to is left to verifyVector and to
// further calls for child tables.
bool ZQFlatTable::verifyTable(const ZQFlatMutableData& bb, qint64 table) {
    const qint64 length = bb.length();
    if (!bb.contains(table, 4))
        return false;
    // Reference builders share vtables between tables of one shape, so the
    // vtable may lie before or after the table: anywhere inside the buffer.
    const qint64 vtable = table - bb.getInt32(table);
    if (!bb.contains(vtable, 4))
        return false;
    const qint16 vtableSize = bb.getInt16(vtable);
    const qint16 tableSize = bb.getInt16(vtable + 2);
    // The vtable begins with its own size and the table's size, two bytes each, so 4 is the
    // smallest valid size.
    if (vtableSize < 4 || !bb.contains(vtable, vtableSize))
        return false;
    if (tableSize < 0 || !bb.contains(table, tableSize))
        return false;
    // Rejects overlapping ranges, counting at least the table's 4-byte vtable offset. Touching
    // ranges pass: a vtable at 6 of size 8 ends exactly where a table at 14 begins.
    if (vtable < table + qMax<qint64>(tableSize, 4) && table < vtable + vtableSize)
        return false;
    // Field entries follow the two sizes; an entry of 0 means an absent field and passes.
    for (qint64 entry = vtable + 4; entry + 2 <= vtable + vtableSize; entry += 2) {
        const qint16 offset = bb.getInt16(entry);
        if (offset < 0 || offset >= length)
            return false;
    }
    return true;
}

// Needs a table that passed verifyTable: reads outside the buffer give 0, so a bad table position
// would look like an absent field here.
qint64 ZQFlatTable::verifyVector(const ZQFlatMutableData& bb, qint64 table, int voffset, int elementWidth) {
    const qint64 vtable = table - bb.getInt32(table);
    if (voffset >= bb.getUint16(vtable))
        return 0;
    const qint64 field = bb.getUint16(vtable + voffset);
    if (!field)
        return 0;
    const qint64 slot = table + field;
    if (!bb.contains(slot, 4))
        return -1;
    // Offsets count from the slot that stores them, not from the table or the buffer start.
    const qint64 vector = slot + bb.getUint32(slot);
    if (!bb.contains(vector, 4))
        return -1;
    const qint64 count = bb.getUint32(vector);
    const qint64 remaining = bb.length() - vector - 4;
    // Dividing avoids forming count * elementWidth. With 16 bytes remaining and width 4, a count
    // of 4 passes and 5 fails.
    if (elementWidth > 0 && count > remaining / elementWidth)
        return -1;
    return count;
}

// A string is laid out as a vector of bytes, hence width 1. An absent string passes, and the UTF-8
// itself is not checked here.
bool ZQFlatTable::verifyString(const ZQFlatMutableData& bb, qint64 table, int voffset) {
    return verifyVector(bb, table, voffset, 1) >= 0;
}

bool ZQFlatTable::fb_has_identifier(const ZQFlatMutableData& buffer, const QString& ident) {
    return ident.size() == 4 && buffer.stringWithOffset(0, 4) == ident;
}

int ZQFlatTable::fb_number_length(TypeCode type) {
    switch (type) {
    case TypeBool:
    case TypeInt8:
    case TypeUint8:
    case TypeByte:
    case TypeUByte:
        return 1;
    case TypeShort:
    case TypeUShort:
        return 2;
    case TypeInt:
    case TypeUInt:
    case TypeFloat:
        return 4;
    case TypeLong:
    case TypeULong:
    case TypeDouble:
        return 8;
    default:
        // A width of 0 makes readVector return an empty list.
        return 0;
    }
}

void ZQFlatTable::init(qint64 bbPos, std::shared_ptr<ZQFlatMutableData> buffer) {
    bb_pos = bbPos;
    bb = std::move(buffer);
}

// Builds the root offset, vtable and zeroed table in one block. For slots {4, 4} the vtable takes
// 8 bytes and the table 12, so bb_pos is 14, origin_size is 26 and the slots lie at 18 and 22.
void ZQFlatTable::layOutEmptyTable(const QList<int>& slotSizes) {
    const int vtableSize = 4 + 2 * int(slotSizes.size());
    int tableSize = 4;
    for (int size : slotSizes)
        tableSize += size;
    // The vtable starts at 6, behind the 4-byte root offset and two zero bytes.
    bb_pos = 6 + vtableSize;
    origin_size = bb_pos + tableSize;
    bb = std::make_shared<ZQFlatMutableData>(ZQFlatMutableData::withLength(origin_size));
    bb->setUint32(quint32(bb_pos), 0);
    bb->setUint16(quint16(vtableSize), 6);
    bb->setUint16(quint16(tableSize), 8);
    // The table stores its distance back to the vtable, which readers subtract from the table
    // position.
    bb->setInt32(qint32(bb_pos - 6), bb_pos);
}

QByteArray ZQFlatTable::getData() {
    // Drops payloads appended by an earlier build, so repeated calls do not pile them up; the
    // fixed part keeps its size and place.
    bb->cutOffWithRange(0, origin_size);
    addFields();
    return bb->data();
}

// Gives the field's distance from the table start, or 0 when it is absent. A vtable of size 8 has
// entries at 4 and 6, so asking for 8 also gives 0, which lets shorter vtables be read.
qint64 ZQFlatTable::fb_offset(int voffset) const {
    const qint64 vtable = bb_pos - bb->getInt32(bb_pos);
    if (voffset < 0 || voffset >= bb->getUint16(vtable))
        return 0;
    return bb->getUint16(vtable + voffset);
}

void ZQFlatTable::fb_set_offset(int voffset, int offset) {
    const qint64 vtable = bb_pos - bb->getInt32(bb_pos);
    if (voffset >= 0 && voffset < bb->getUint16(vtable))
        bb->setUint16(quint16(offset), vtable + voffset);
}

// The stored offset is relative to its own position, so a block can be moved or embedded whole
// without rewriting its inner offsets.
qint64 ZQFlatTable::fb_indirect(qint64 position) const {
    return position + bb->getUint32(position);
}

void ZQFlatTable::fb_set_indirect(qint64 position, quint32 value) {
    bb->setUint32(value, position);
}

// Null when the text leaves the buffer or is not UTF-8; a stored empty text comes back empty but
// not null.
QString ZQFlatTable::fb_string(qint64 position) const {
    const qint64 text = fb_indirect(position);
    if (!bb->contains(text, 4))
        return {};
    return bb->stringWithOffset(text + 4, bb->getUint32(text));
}

// Takes the non-zero result of fb_offset, not a vtable offset; fb_vector takes the same.
qint64 ZQFlatTable::fb_vector_len(qint64 fieldOffset) const {
    return bb->getUint32(fb_indirect(bb_pos + fieldOffset));
}

qint64 ZQFlatTable::fb_vector(qint64 fieldOffset) const {
    return fb_indirect(bb_pos + fieldOffset) + 4;
}

QByteArray ZQFlatTable::fb_vector_as_data(int voffset, int elementWidth) const {
    const qint64 o = fb_offset(voffset);
    if (!o || elementWidth <= 0)
        return {};
    const qint64 start = fb_vector(o);
    // The zero-length contains below rejects a start beyond the end before the remaining bytes are
    // computed from it.
    const qint64 count = fb_vector_len(o);
    // The count is only trusted as far as the bytes that remain.
    if (!bb->contains(start, 0) || count > (bb->length() - start) / elementWidth)
        return {};
    return bb->subdataWithRange(start, count * elementWidth);
}

// The caller picks the concrete table type; the table is then repositioned over this same buffer.
void ZQFlatTable::fb_union(ZQFlatTable& table, qint64 fieldOffset) const {
    table.init(fb_indirect(bb_pos + fieldOffset), bb);
}

QString ZQFlatTable::fb_getString(int voffset, const QString& origin) const {
    // Null means not set, so an empty, non-null text still overrides the stored one.
    if (!origin.isNull())
        return origin;
    const qint64 o = fb_offset(voffset);
    return o ? fb_string(bb_pos + o) : QString();
}

// Calls element with the absolute position of each entry: start 30, width 4 and count 3 give 30,
// 34 and 38. An absent field or a count that does not fit gives an empty list, not a null pointer.
std::shared_ptr<ZQFlatMutableArray>
ZQFlatTable::readVector(int voffset, int width, const std::function<QVariant(qint64)>& element) const {
    auto list = std::make_shared<ZQFlatMutableArray>();
    const qint64 o = fb_offset(voffset);
    if (!o || width <= 0)
        return list;
    const qint64 start = fb_vector(o);
    const qint64 count = fb_vector_len(o);
    if (!bb->contains(start, 0) || count > (bb->length() - start) / width)
        return list;
    // The count has been checked against the remaining bytes, so a corrupt one cannot cause a huge
    // reservation.
    list->backendArray.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        list->backendArray.append(element(start + i * width));
    return list;
}

std::shared_ptr<ZQFlatMutableArray>
ZQFlatTable::fb_getNumbers(int voffset, const std::shared_ptr<ZQFlatMutableArray>& origin,
                           TypeCode type) const {
    // Hands back the caller's own list, not a copy.
    if (origin)
        return origin;
    return readVector(voffset, fb_number_length(type),
                      [this, type](qint64 position) { return readNumber(*bb, position, type); });
}

std::shared_ptr<ZQFlatMutableArray>
ZQFlatTable::fb_getStrings(int voffset, const std::shared_ptr<ZQFlatMutableArray>& origin) const {
    if (origin)
        return origin;
    // Entries are 4-byte offsets. A text that cannot be read stays in the list as a null string,
    // so indexes and count are kept.
    return readVector(voffset, 4, [this](qint64 position) { return QVariant(fb_string(position)); });
}

// Marks the field as present in the vtable and returns its absolute slot. Callers first rule out
// missing values, since otherwise a reader would follow an empty slot.
qint64 ZQFlatTable::slotPosition(int voffset, int offset) {
    fb_set_offset(voffset, offset);
    return bb_pos + offset;
}

void ZQFlatTable::fb_addString(const QString& value, int voffset, int offset) {
    if (value.isNull())
        return;
    fb_add_string(value, slotPosition(voffset, offset));
}

void ZQFlatTable::fb_addTable(const std::shared_ptr<ZQFlatTable>& table, int voffset, int offset) {
    if (!table)
        return;
    const qint64 p = slotPosition(voffset, offset);
    const QByteArray child = table->getData();
    // The child's whole buffer is appended, so the offset must reach its table inside it. With
    // length 26, child bb_pos 14 and slot 18 it is 22, and 18 + 22 = 26 + 14. It has to be
    // computed before the append changes the length.
    bb->setUint32(quint32(bb->length() + table->bb_pos - p), p);
    bb->appendData(child);
}

void ZQFlatTable::fb_addStruct(const std::shared_ptr<ZQFlatTable>& table, int voffset, int offset) {
    if (!table)
        return;
    // A struct's bytes go straight into the slot, with no offset and no growth of the buffer.
    fb_set_data(table->getData(), slotPosition(voffset, offset));
}

void ZQFlatTable::fb_addNumbers(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset,
                                TypeCode type) {
    // An empty list is left out like a missing one; both read back as an empty list.
    if (!list || list->count() == 0)
        return;
    QByteArray vector;
    vector.reserve(4 + list->count() * fb_number_length(type));
    appendUint32(vector, quint32(list->count()));
    for (const QVariant& value : list->backendArray)
        appendNumber(vector, value, type);
    fb_add_data(vector, slotPosition(voffset, offset));
}

namespace {
// A vector of offsets, each pointing at its element laid out after the offsets.
// An element gives its bytes and the position inside them its offset points at;
// a missing element leaves its offset zero.
using OffsetElement = std::optional<std::pair<QByteArray, qint64>>;
// For the texts "a" and "bc" the offsets sit at 4 and 8 and the elements start at 12. The first
// offset is 12 - 4 = 8; its 5 bytes move the end to 17, so the second is 17 - 8 = 9.
QByteArray offsetVector(qsizetype count, const std::function<OffsetElement(qsizetype)>& element) {
    QByteArray vector;
    appendUint32(vector, quint32(count));
    // All offsets are reserved first because the elements' sizes are not known yet.
    vector.append(QByteArray(count * 4, '\0'));
    for (qsizetype i = 0; i < count; ++i) {
        const OffsetElement bytes = element(i);
        if (!bytes)
            continue;
        const qint64 slot = 4 + i * 4;
        // Uses the size before this element is appended, which is where the element will start.
        qToLittleEndian<quint32>(quint32(vector.size() + bytes->second - slot), vector.data() + slot);
        vector.append(bytes->first);
    }
    return vector;
}
} // namespace

void ZQFlatTable::fb_addStrings(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset) {
    if (!list || list->count() == 0)
        return;
    const QByteArray vector = offsetVector(list->count(), [&](qsizetype i) -> OffsetElement {
        const QByteArray utf8 = list->backendArray.at(i).toString().toUtf8();
        QByteArray bytes;
        appendUint32(bytes, quint32(utf8.size()));
        bytes.append(utf8);
        // The offset points at the byte count, the first thing in the element.
        return std::make_pair(bytes, qint64(0));
    });
    fb_add_data(vector, slotPosition(voffset, offset));
}

void ZQFlatTable::fb_addTables(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset) {
    if (!list || list->count() == 0)
        return;
    const QByteArray vector = offsetVector(list->count(), [&](qsizetype i) -> OffsetElement {
        const std::shared_ptr<ZQFlatTable> child = list->tableAtIndex(i);
        if (!child)
            return std::nullopt;
        // Each child is embedded as a complete buffer, so its offset skips the child's root offset
        // and vtable to reach bb_pos.
        return std::make_pair(child->getData(), qint64(child->bb_pos));
    });
    fb_add_data(vector, slotPosition(voffset, offset));
}

void ZQFlatTable::fb_addStructs(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset) {
    if (!list || list->count() == 0)
        return;
    QByteArray vector;
    appendUint32(vector, quint32(list->count()));
    for (qsizetype i = 0; i < list->count(); ++i) {
        // Structs stand one after another without offsets, so readers step through them by a fixed
        // byte size.
        if (const std::shared_ptr<ZQFlatTable> child = list->tableAtIndex(i))
            vector.append(child->getData());
    }
    fb_add_data(vector, slotPosition(voffset, offset));
}

void ZQFlatTable::fb_add_string(const QString& text, qint64 position) {
    // The text will start at the current end. With length 26 and slot 18 the offset is 8; it must
    // be stored before appending.
    bb->setUint32(quint32(bb->length() - position), position);
    bb->appenddingString(text);
}

// The data must already begin with its element count, as readers expect one at the target.
void ZQFlatTable::fb_add_data(const QByteArray& data, qint64 position) {
    bb->setUint32(quint32(bb->length() - position), position);
    bb->appenddingData(data);
}

void ZQFlatTable::fb_set_data(const QByteArray& data, qint64 position) {
    bb->replaceBytesInRange(position, data.size(), data.constData());
}
