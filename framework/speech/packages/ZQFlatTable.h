#pragma once

#include "ZQFlatMutableArray.h"
#include "ZQFlatMutableData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>

// Base of the binary tables of the speech packages (FlatBuffers wire format,
// written without alignment). A concrete table lays out its own empty table when
// default-constructed, reads each field lazily from the bytes and writes every
// field when built (getData) through its add_ operations, in declaration order.
class ZQFlatTable {
public:
    // Vector element type codes; 3 to 12 follow the schema's base types. Any
    // other value names no type: its vectors read and write as empty.
    enum TypeCode : int {
        TypeBool = 0,
        TypeInt8 = 1,
        TypeUint8 = 2,
        TypeByte = 3,
        TypeUByte = 4,
        TypeShort = 5,
        TypeUShort = 6,
        TypeInt = 7,
        TypeUInt = 8,
        TypeLong = 9,
        TypeULong = 10,
        TypeFloat = 11,
        TypeDouble = 12,
    };

    // Tag of the constructor that positions a table over existing bytes instead
    // of laying out an empty one.
    struct Unlaid {};

    virtual ~ZQFlatTable() = default;

    template <typename T> static std::shared_ptr<T> getRootAs(const QByteArray& bytes) {
        auto buffer = std::make_shared<ZQFlatMutableData>(bytes);
        auto table = std::make_shared<T>(Unlaid{});
        table->init(qint64(buffer->getUint32(0)), buffer);
        return table;
    }
    // The structural check of the root table of a buffer.
    static bool verifier(const QByteArray& bytes);
    // The same check for a table at any position; the root check is this one at
    // the root offset.
    static bool verifyTable(const ZQFlatMutableData& bb, qint64 table);
    // The count of the vector (or string) a table's field points to, checked
    // against the bytes that remain behind it: 0 when the field is absent, -1
    // when the count or the offset leaves the buffer.
    static qint64 verifyVector(const ZQFlatMutableData& bb, qint64 table, int voffset, int elementWidth);
    static bool verifyString(const ZQFlatMutableData& bb, qint64 table, int voffset);
    static bool fb_has_identifier(const ZQFlatMutableData& buffer, const QString& ident);
    static int fb_number_length(TypeCode type);

    void init(qint64 bbPos, std::shared_ptr<ZQFlatMutableData> buffer);
    std::shared_ptr<ZQFlatMutableData> getByteBuffer() const { return bb; }
    QByteArray getData();

    qint64 bbPos() const { return bb_pos; }
    qint64 originSize() const { return origin_size; }

    qint64 fb_offset(int voffset) const;
    void fb_set_offset(int voffset, int offset);
    qint64 fb_indirect(qint64 position) const;
    void fb_set_indirect(qint64 position, quint32 value);
    QString fb_string(qint64 position) const;
    qint64 fb_vector_len(qint64 fieldOffset) const;
    qint64 fb_vector(qint64 fieldOffset) const;
    QByteArray fb_vector_as_data(int voffset, int elementWidth) const;
    void fb_union(ZQFlatTable& table, qint64 fieldOffset) const;

    // Scalars: the cached value when set (non-zero, or NaN for floats), else the
    // field's value, 0 when absent.
    template <typename T> T fb_get(int voffset, T origin) const {
        if (isSet(origin))
            return origin;
        const qint64 o = fb_offset(voffset);
        return o ? bb->get<T>(bb_pos + o) : T{};
    }
    bool fb_getBool(int voffset, bool origin) const {
        if (origin)
            return true;
        const qint64 o = fb_offset(voffset);
        return o ? bb->getBool(bb_pos + o) : false;
    }
    QString fb_getString(int voffset, const QString& origin) const;
    template <typename T>
    std::shared_ptr<T> fb_getTable(int voffset, const std::shared_ptr<T>& origin) const {
        if (origin)
            return origin;
        const qint64 o = fb_offset(voffset);
        if (!o)
            return nullptr;
        auto table = std::make_shared<T>(Unlaid{});
        table->init(fb_indirect(bb_pos + o), bb);
        return table;
    }
    template <typename T>
    std::shared_ptr<T> fb_getStruct(int voffset, const std::shared_ptr<T>& origin) const {
        if (origin)
            return origin;
        const qint64 o = fb_offset(voffset);
        if (!o)
            return nullptr;
        auto table = std::make_shared<T>(Unlaid{});
        table->init(bb_pos + o, bb);
        return table;
    }
    std::shared_ptr<ZQFlatMutableArray>
    fb_getNumbers(int voffset, const std::shared_ptr<ZQFlatMutableArray>& origin, TypeCode type) const;
    std::shared_ptr<ZQFlatMutableArray>
    fb_getStrings(int voffset, const std::shared_ptr<ZQFlatMutableArray>& origin) const;
    template <typename T>
    std::shared_ptr<ZQFlatMutableArray>
    fb_getTables(int voffset, const std::shared_ptr<ZQFlatMutableArray>& origin) const {
        return origin ? origin : readVector(voffset, 4, [this](qint64 position) {
            auto table = std::make_shared<T>(Unlaid{});
            table->init(fb_indirect(position), bb);
            return QVariant::fromValue(std::shared_ptr<ZQFlatTable>(table));
        });
    }
    template <typename T>
    std::shared_ptr<ZQFlatMutableArray>
    fb_getStructs(int voffset, const std::shared_ptr<ZQFlatMutableArray>& origin, int byteSize) const {
        return origin ? origin : readVector(voffset, byteSize, [this](qint64 position) {
            auto table = std::make_shared<T>(Unlaid{});
            table->init(position, bb);
            return QVariant::fromValue(std::shared_ptr<ZQFlatTable>(table));
        });
    }

    // Overwrites a scalar in place at bb_pos + offset, leaving the vtable alone.
    template <typename T> void fb_set(T value, qint64 offset) { bb->set<T>(value, bb_pos + offset); }

    template <typename T> void fb_add(T value, int voffset, int offset) {
        fb_set_offset(voffset, offset);
        bb->set<T>(value, bb_pos + offset);
    }
    void fb_addBool(bool value, int voffset, int offset) { fb_add<quint8>(value ? 1 : 0, voffset, offset); }
    void fb_addString(const QString& value, int voffset, int offset);
    void fb_addTable(const std::shared_ptr<ZQFlatTable>& table, int voffset, int offset);
    void fb_addStruct(const std::shared_ptr<ZQFlatTable>& table, int voffset, int offset);
    void fb_addNumbers(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset,
                       TypeCode type);
    void fb_addStrings(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset);
    void fb_addTables(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset);
    void fb_addStructs(const std::shared_ptr<ZQFlatMutableArray>& list, int voffset, int offset);
    void fb_add_string(const QString& text, qint64 position);
    void fb_add_data(const QByteArray& data, qint64 position);
    void fb_set_data(const QByteArray& data, qint64 position);

protected:
    // Lays out the empty table for fields of the given slot sizes.
    void layOutEmptyTable(const QList<int>& slotSizes);
    // Performs every add_ operation of the class, in declaration order.
    virtual void addFields() = 0;

    qint64 bb_pos = 0;
    qint64 origin_size = 0;
    std::shared_ptr<ZQFlatMutableData> bb;

private:
    template <typename T> static bool isSet(T value) {
        if constexpr (std::is_floating_point_v<T>)
            return value != 0 || std::isnan(value);
        else
            return value != 0;
    }
    std::shared_ptr<ZQFlatMutableArray> readVector(int voffset, int width,
                                                   const std::function<QVariant(qint64)>& element) const;
    qint64 slotPosition(int voffset, int offset);
};
