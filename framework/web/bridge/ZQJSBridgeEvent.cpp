/*
 * Keeps a process-wide table of event classes by class name, filled by the registration macro
 * while static objects are being initialised, and turns events and replies into compact JSON text.
 * Access to the table goes through one mutex.
 */
#include "ZQJSBridgeEvent.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>

namespace {
QHash<QString, ZQJSEventClass>& classes() {
    // Created on first use, because a registration in another source file may run before this
    // file's own statics are initialised.
    static QHash<QString, ZQJSEventClass> table;
    return table;
}
QMutex& classesLock() {
    static QMutex lock;
    return lock;
}
} // namespace

ZQ_REGISTER_JS_EVENT(ZQJSBridgeEvent)

QString ZQJSBridgeEvent::description() const {
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

std::optional<ZQJSEventClass> ZQJSEventClass::named(const QString& className) {
    // The entry is copied into the result while the lock is held, so the caller keeps no reference
    // into the table.
    QMutexLocker locker(&classesLock());
    const auto it = classes().constFind(className);
    if (it == classes().constEnd())
        return std::nullopt;
    return it.value();
}

QStringList ZQJSEventClass::registeredClassNames() {
    QMutexLocker locker(&classesLock());
    return classes().keys();
}

bool ZQJSEventClass::add(ZQJSEventClass cls) {
    QMutexLocker locker(&classesLock());
    classes().insert(cls.className, std::move(cls));
    return true;
}

// Unset fields are left out instead of being sent as null, while the code is always present.
QJsonObject ZQJSBridgeResponse::jsonDescription() const {
    QJsonObject json{{QStringLiteral("code"), code}};
    if (error)
        json.insert(QStringLiteral("error"), *error);
    if (data)
        json.insert(QStringLiteral("data"), *data);
    return json;
}

QString ZQJSBridgeResponse::description() const {
    return QString::fromUtf8(QJsonDocument(jsonDescription()).toJson(QJsonDocument::Compact));
}

ZQJSBridgeResponse ZQJSBridgeResponse::withData(const QJsonObject& object) {
    ZQJSBridgeResponse response;
    // The data is a string holding JSON, not a nested object: {"a":1} is sent as
    // "data":"{\"a\":1}", which the page has to parse itself.
    response.data = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return response;
}
