#include "ZQWatchDog.h"

#include "web/requests/api/ZQAPIConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantList>
#include <plist/plist.h>

namespace {

QMutex directoryLock;
QString directoryOverride;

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
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), fromNode(value));
            free(key);
        }
        free(iter);
        return map;
    }
    default:
        return {};
    }
}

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
    default:
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

QString filePath(const char* name) {
    return QDir(ZQWatchDog::dataDirectory()).filePath(QString::fromLatin1(name));
}

} // namespace

QString ZQWatchDog::dataDirectory() {
    {
        QMutexLocker locker(&directoryLock);
        if (!directoryOverride.isEmpty())
            return directoryOverride;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QString::fromLatin1(ZQ_CONTAINER_KEY));
}

void ZQWatchDog::setDataDirectory(const QString& directory) {
    QMutexLocker locker(&directoryLock);
    directoryOverride = directory;
}

bool ZQWatchDog::isBackdoorEnable() {
    return QFileInfo::exists(filePath(BackdoorFileName));
}

QVariantMap ZQWatchDog::backdoorData() {
    if (!isBackdoorEnable())
        return {};
    return readPlist(filePath(BackdoorFileName)).toMap();
}

void ZQWatchDog::dataReady() {
    if (QFileInfo::exists(filePath(BackdoorFileName)) || QFileInfo::exists(filePath(TemplateFileName)))
        return;
    // Never creates the folder: only testers do.
    if (!QFileInfo(dataDirectory()).isDir())
        return;
    writePlist(filePath(TemplateFileName), defaultData());
}

QVariantMap ZQWatchDog::defaultData() {
    const QVariantList cpu{"85", "85", "85", "85", "85"};
    const QVariantList memory{"75", "75", "75", "75", "75"};
    return {
        {"dnsCheck", QVariantMap{{"baidu", 1},
                                 {"line1", 1},
                                 {"line2", 1},
                                 {"line4", 1},
                                 {"frontEnd", 1},
                                 {"backEnd", 1},
                                 {"bestLine", 1}}},
        {"localVideoStats", QVariantMap{{"sentBr", 199}, {"sentFr", 18}}},
        {"remoteVideoStats", QVariantMap{{"delay", 0}, {"receivedBitrate", 10}, {"receivedFrameRate", 1}}},
        {"networkQuality", QVariantMap{{"txQuality", "3"}, {"rxQuality", "3"}}},
        {"arrayCPU", cpu},
        {"arrayMem", memory},
        {"cameraErrorCode", 0},
        {QString::fromUtf8("cameraErrorCode说明"),
         QVariantMap{
             {"1003",
              QString::fromUtf8("启动摄像头失败，请检查摄像头是否被其他应用占用，或者尝试重新进入频道")},
             {"1501", QString::fromUtf8("没有摄像头使用权限。请检查是否已经打开摄像头权限")},
         }},
    };
}

QVariant ZQWatchDog::readPlist(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return {};
    const QVariant value = fromNode(root);
    plist_free(root);
    return value;
}

bool ZQWatchDog::writePlist(const QString& path, const QVariantMap& dictionary) {
    plist_t root = toNode(dictionary);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    QSaveFile file(path);
    const bool written =
        xml && file.open(QIODevice::WriteOnly) && file.write(xml, length) == qint64(length) && file.commit();
    if (xml)
        plist_to_xml_free(xml);
    return written;
}
