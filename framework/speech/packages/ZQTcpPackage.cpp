/*
 * Reads, builds and checks a package of header tables and a byte body. Both lists are decoded on
 * first use and cached, so later calls return the same list. The body may also be held as raw
 * bytes, which take precedence when non-null.
 */
#include "ZQTcpPackage.h"

#include "ZQTcpHeader.h"

ZQTcpPackage::ZQTcpPackage() {
    layOutEmptyTable({4, 4});
}

std::shared_ptr<ZQFlatMutableArray> ZQTcpPackage::header() const {
    if (!m_header)
        m_header = fb_getTables<ZQTcpHeader>(4, nullptr);
    return m_header;
}

std::shared_ptr<ZQFlatMutableArray> ZQTcpPackage::body() const {
    if (!m_body)
        m_body = fb_getNumbers(6, nullptr, TypeByte);
    return m_body;
}

QByteArray ZQTcpPackage::bodyData() const {
    if (!m_bodyData.isNull())
        return m_bodyData;
    // With no list cached, the bytes are copied straight from the buffer, avoiding a variant per
    // byte.
    if (!m_body)
        return fb_vector_as_data(6, 1);
    QByteArray bytes;
    bytes.reserve(m_body->count());
    for (const QVariant& value : m_body->backendArray)
        bytes.append(char(value.toLongLong() & 0xff));
    return bytes;
}

void ZQTcpPackage::add_body() {
    if (m_bodyData.isNull()) {
        fb_addNumbers(body(), 6, 8, TypeByte);
        return;
    }
    if (m_bodyData.isEmpty())
        return;
    // Prefixes the count that readers expect before the bytes.
    QByteArray vector(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(m_bodyData.size()), vector.data());
    vector.append(m_bodyData);
    fb_set_offset(6, 8);
    fb_add_data(vector, bb_pos + 8);
}

void ZQTcpPackage::addFields() {
    add_header();
    add_body();
}

bool ZQTcpPackage::verify(const QByteArray& bytes) {
    if (!verifier(bytes))
        return false;
    const ZQFlatMutableData bb(bytes);
    const qint64 root = bb.getUint32(0);
    const qint64 headers = verifyVector(bb, root, 4, 4);
    if (headers < 0 || verifyVector(bb, root, 6, 1) < 0)
        return false;
    if (headers == 0)
        return true;
    // Finds the first header offset: root 14 and field 4 give slot 18, and a stored 8 leads to the
    // vector at 26, so entries start at 30.
    const qint64 slot = root + bb.getUint16(root - bb.getInt32(root) + 4);
    const qint64 first = slot + bb.getUint32(slot) + 4;
    for (qint64 i = 0; i < headers; ++i) {
        const qint64 entrySlot = first + i * 4;
        const qint64 entry = entrySlot + bb.getUint32(entrySlot);
        // The table check comes first because the string checks rely on its vtable.
        if (!verifyTable(bb, entry) || !verifyString(bb, entry, 4) || !verifyString(bb, entry, 6))
            return false;
    }
    return true;
}
