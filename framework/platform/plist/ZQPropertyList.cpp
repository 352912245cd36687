/*
 * Turns property-list files into QVariant trees and QVariantMap trees into XML files, with
 * libplist doing the parsing and formatting. On reading, the raw bytes are measured first, by a
 * streaming pass over XML or by following object references in the binary form, and only bytes
 * within the limits reach libplist. The node tree it builds is then copied into Qt values and
 * freed. That order matters, because the copying recurses as deep as the file nests. Writing
 * builds a node tree, formats it and replaces the target file in one step.
 */
#include "ZQPropertyList.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QVariantList>
#include <QXmlStreamReader>
#include <QtEndian>
#include <plist/plist.h>

Q_LOGGING_CATEGORY(lcPropertyList, "tandeo.platform.plist")

namespace {

// libplist reads nested arrays and dictionaries by recursion, so a file
// nested deep enough ends the process; nesting is measured before it reads.
bool xmlNestsWithin(const QByteArray& bytes, int limit) {
    QXmlStreamReader xml(bytes);
    int depth = 0;
    // A syntax error also makes atEnd true, so malformed input ends the loop and is turned down
    // after it.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"array" || xml.name() == u"dict") {
                // Only arrays and dictionaries add depth; with a limit of 2, the third array
                // inside two others returns false.
                if (++depth > limit)
                    return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"array" || xml.name() == u"dict")
                --depth;
            break;
        default:
            break;
        }
    }
    // What the reader cannot take, nobody reads.
    return !xml.hasError();
}

// The binary form: a trailer naming the offset table and the top object; an
// array (0xA) or a dictionary (0xD) lists references to other objects. The
// nesting is followed with a stack of its own, each object measured once;
// a reference back to an object being measured counts as too deep. Objects
// may be referred to more than once, and the reader makes each reference a
// node of its own: a few levels of arrays that refer twice to the next one
// become more nodes than memory holds, so the nodes are counted too.
class BinaryNesting {
public:
    explicit BinaryNesting(const QByteArray& bytes)
        : m_bytes(bytes) {}

    // Walks the objects depth first: an object's depth and node count are settled once its
    // children are, then folded into its parent's frame. A string has depth 0, an empty array
    // depth 1 and an array holding an empty array depth 2.
    bool within(int limit, quint64 maxNodes) {
        const qsizetype size = m_bytes.size();
        // Room for the 8 header bytes and the 32 trailer bytes, without which the trailer pointer
        // would start before the data.
        if (size < 8 + 32)
            return false;
        const auto* trailer = reinterpret_cast<const uchar*>(m_bytes.constData()) + size - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objects = qFromBigEndian<quint64>(trailer + 8);
        const quint64 top = qFromBigEndian<quint64>(trailer + 16);
        m_tableAt = qFromBigEndian<quint64>(trailer + 24);
        // Dividing the space left avoids the overflow that multiplying m_objects by m_offsetSize
        // could cause. Once this holds, an object number below m_objects has its whole table entry
        // inside the bytes, which offsetOf relies on.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || top >= m_objects ||
            m_tableAt >= quint64(size) || m_objects > (quint64(size) - m_tableAt) / m_offsetSize)
            return false;

        struct Frame {
            quint64 object;
            QList<quint64> children;
            qsizetype next = 0;
            int deepest = 0;   // below this object
            quint64 nodes = 1; // this object and those below it, as read
        };
        QList<Frame> stack;
        auto enter = [&](quint64 object) {
            Frame frame{object, {}, 0, 0, 1};
            if (!childrenOf(object, frame.children))
                return false;
            // Marked before its children are looked at, so that a reference leading back here is
            // noticed.
            m_state.insert(object, Visiting);
            stack.append(std::move(frame));
            return true;
        };
        if (!enter(top))
            return false;
        while (!stack.isEmpty()) {
            Frame& frame = stack.last();
            if (frame.next == frame.children.size()) {
                // Depth 0 arises here only for a top object that is no container; other leaves are
                // settled below without a frame.
                const int depth =
                    frame.children.isEmpty() && !isContainer(frame.object) ? 0 : frame.deepest + 1;
                // Copied because removeLast destroys the frame that the reference names.
                const quint64 nodes = frame.nodes;
                m_state.insert(frame.object, Done);
                m_depth.insert(frame.object, depth);
                m_nodes.insert(frame.object, nodes);
                stack.removeLast();
                if (!stack.isEmpty()) {
                    stack.last().deepest = qMax(stack.last().deepest, depth);
                    // Both summands are at most maxNodes at this point, so the sum cannot wrap.
                    stack.last().nodes += nodes;
                    if (stack.last().nodes > maxNodes)
                        return false;
                }
                continue;
            }
            const quint64 child = frame.children.at(frame.next++);
            if (child >= m_objects)
                return false;
            const State state = m_state.value(child, Unvisited);
            if (state == Visiting)
                return false;
            // A shared object is walked once but counted with its whole subtree for each
            // reference. A leaf counts 1, an array referring to it twice 3, the next such array 7;
            // the nineteenth would reach 1048575 and is refused at a limit of 1000000.
            if (state == Done) {
                frame.deepest = qMax(frame.deepest, m_depth.value(child));
                frame.nodes += m_nodes.value(child);
                if (frame.nodes > maxNodes)
                    return false;
                continue;
            }
            if (!isContainer(child)) {
                m_state.insert(child, Done);
                m_depth.insert(child, 0);
                m_nodes.insert(child, 1);
                if (++frame.nodes > maxNodes)
                    return false;
                continue;
            }
            // Each frame on the stack is a container around the child, so with a limit of 256 the
            // 257th level is refused. enter may move the frames in memory, so `frame` must not be
            // used after it.
            if (stack.size() >= limit || !enter(child))
                return false;
        }
        // The stack size misses depth that comes from objects measured earlier, since these are
        // not entered again; the total is therefore compared once more.
        return m_depth.value(top) <= limit;
    }

private:
    enum State { Unvisited, Visiting, Done };

    // Does no range check; callers compare the offset with the table or the size first.
    const uchar* at(quint64 offset) const {
        return reinterpret_cast<const uchar*>(m_bytes.constData()) + offset;
    }
    // Most significant byte first: 0x01 0x02 gives 258. Callers keep size between 1 and 8, so no
    // bits are shifted out.
    static quint64 readBigEndian(const uchar* bytes, int size) {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }
    std::optional<quint64> offsetOf(quint64 object) const {
        const quint64 offset = readBigEndian(at(m_tableAt + object * m_offsetSize), m_offsetSize);
        // Objects lie between the 8-byte header and the offset table.
        if (offset < 8 || offset >= m_tableAt)
            return std::nullopt;
        return offset;
    }
    bool isContainer(quint64 object) const {
        const std::optional<quint64> offset = offsetOf(object);
        const int type = offset ? *at(*offset) >> 4 : 0;
        return type == 0xA || type == 0xD;
    }
    // The references an array or a dictionary holds; none for other objects.
    bool childrenOf(quint64 object, QList<quint64>& children) const {
        const std::optional<quint64> offset = offsetOf(object);
        if (!offset)
            return false;
        quint64 position = *offset;
        const uchar marker = *at(position++);
        const int type = marker >> 4;
        if (type != 0xA && type != 0xD)
            return true;
        quint64 count = marker & 0x0F;
        // A low half of 0xF says that the count follows as an integer object: 0xAF 0x10 0x14
        // starts an array of 20.
        if (count == 0x0F) {
            if (position >= m_tableAt || (*at(position) >> 4) != 0x1)
                return false;
            const int size = 1 << (*at(position) & 0x0F);
            ++position;
            if (size > 8 || position + size > m_tableAt)
                return false;
            count = readBigEndian(at(position), size);
            position += size;
        }
        // A dictionary lists its key references and then as many value references, so 3 pairs make
        // 6.
        const quint64 references = type == 0xD ? count * 2 : count;
        // The count is compared by itself because doubling may have wrapped: 2^63 pairs would look
        // like 0 references. position is at most m_tableAt here, so the subtraction cannot wrap.
        if (count > m_tableAt || references > (m_tableAt - position) / m_refSize)
            return false;
        children.reserve(qsizetype(references));
        for (quint64 i = 0; i < references; ++i)
            children.append(readBigEndian(at(position + i * m_refSize), m_refSize));
        return true;
    }

    // Held by reference, so the bytes must outlive this object.
    const QByteArray& m_bytes;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objects = 0;
    quint64 m_tableAt = 0;
    QHash<quint64, State> m_state;
    // Depths and node counts exist only for objects that are Done.
    QHash<quint64, int> m_depth;
    QHash<quint64, quint64> m_nodes;
};

// Bytes without the binary signature are measured as XML, so any other format fails there as a
// syntax error.
bool nestsWithin(const QByteArray& bytes, int limit) {
    if (bytes.startsWith("bplist00"))
        return BinaryNesting(bytes).within(limit, ZQPropertyList::MaxNodes);
    return xmlNestsWithin(bytes, limit);
}

QVariant fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        // libplist keeps negative integers here too, as their two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast restores the sign: 0xFFFFFFFFFFFFFFFF comes back as -1.
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        const QString value = QString::fromUtf8(text);
        // The text is a copy that libplist allocated for the caller.
        free(text);
        return value;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            list << fromNode(plist_array_get_item(node, i));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        while (iter) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            // The iterator does not become null at the end; a key left null is what ends the loop.
            if (!key)
                break;
            // The map sorts by key, so the file's order is lost, and a repeated key keeps its last
            // value. The value node still belongs to the dictionary and is not freed here.
            map.insert(QString::fromUtf8(key), fromNode(value));
            free(key);
        }
        free(iter);
        return map;
    }
    // Other node types, such as dates and data, become an invalid QVariant.
    default:
        return {};
    }
}

// The caller owns the returned node. Items pass to the array or dictionary they are added to, so
// freeing the root frees the whole tree.
plist_t toNode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList())
            plist_array_append_item(array, toNode(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toNode(it.value()));
        return dict;
    }
    // Other types are stored as their text; an invalid value becomes an empty string.
    default:
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

} // namespace

namespace ZQPropertyList {

QVariant read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    if (!nestsWithin(bytes, MaxNesting)) {
        qCWarning(lcPropertyList) << "not read:" << path << "is no property list of at most" << MaxNodes
                                  << "values nested at most" << MaxNesting << "levels deep";
        return {};
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    // A root still null is how a failed parse shows.
    if (!root)
        return {};
    const QVariant value = fromNode(root);
    // The values hold copies of everything, so the nodes can go before the return.
    plist_free(root);
    return value;
}

bool write(const QString& path, const QVariantMap& dictionary) {
    plist_t root = toNode(dictionary);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    QSaveFile file(path);
    // The steps stop at the first failure. Without commit, QSaveFile discards its temporary file
    // and leaves an existing target as it was.
    const bool written =
        xml && file.open(QIODevice::WriteOnly) && file.write(xml, length) == qint64(length) && file.commit();
    if (xml)
        plist_to_xml_free(xml);
    return written;
}

} // namespace ZQPropertyList
