#pragma once

#include "ZQBridgeCore.h"
#include "model/ZQBaseObject.h"

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>

// One page event: its wire name (the class's eventKey()), parameters, reply
// function and time stamp. Every concrete event class is a Q_GADGET written as
//
//     class ZQJSEnterRoomEvent : public ZQJSBridgeEvent {
//         Q_GADGET
//         ZQ_JS_EVENT("enterRoom")
//         ...
//     };
//
// and registered by name in its source file with ZQ_REGISTER_JS_EVENT(ZQJSEnterRoomEvent).
class ZQJSBridgeEvent : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
public:
    static QString eventKey() { return QStringLiteral("baseEvent"); }
    // The wire name of the object's own class.
    virtual QString classEventKey() const { return eventKey(); }

    QString eventName;                                     // handler name an outgoing event is sent under
    QJsonValue params = QJsonValue(QJsonValue::Undefined); // the message's data
    ZQBridgeReply handler;                                 // reply function of an incoming message
    double timestamp = 0;                                  // milliseconds since 1970, set when sent

    // Fill typed fields from params after they are set, and rebuild params from
    // the fields before sending; the base does neither.
    virtual void decodeParams() {}
    virtual void encodeParams() {}

    // An event of the class filled from JSON data by property name.
    template <class T> static std::shared_ptr<T> eventWithData(const QJsonValue& data) {
        auto event = std::make_shared<T>();
        if (data.isObject())
            event->fillWithInfo(data.toObject());
        return event;
    }
    QString description() const;
};

using ZQJSBridgeEventPtr = std::shared_ptr<ZQJSBridgeEvent>;
Q_DECLARE_METATYPE(ZQJSBridgeEventPtr)

#define ZQ_JS_EVENT(key)                                                                                     \
    ZQ_MODEL                                                                                                 \
public:                                                                                                      \
    static QString eventKey() {                                                                              \
        return QStringLiteral(key);                                                                          \
    }                                                                                                        \
    QString classEventKey() const override {                                                                 \
        return eventKey();                                                                                   \
    }                                                                                                        \
                                                                                                             \
private:

// An event class as a value: its name, wire name and a factory. Handlers are
// registered by class (of<T>()); a class registered with ZQ_REGISTER_JS_EVENT
// can also be found by its name.
struct ZQJSEventClass {
    QString className;
    QString eventKey;
    std::function<ZQJSBridgeEventPtr()> make;

    static std::optional<ZQJSEventClass> named(const QString& className);
    static QStringList registeredClassNames();
    static bool add(ZQJSEventClass cls);

    template <class T> static ZQJSEventClass of() {
        return ZQJSEventClass{QString::fromLatin1(T::staticMetaObject.className()), T::eventKey(),
                              [] { return std::make_shared<T>(); }};
    }
};

#define ZQ_REGISTER_JS_EVENT(Class)                                                                          \
    namespace {                                                                                              \
    [[maybe_unused]] const bool zqRegistered##Class = ZQJSEventClass::add(ZQJSEventClass::of<Class>());      \
    }

// The reply envelope {code, error, data} given to a page's reply function.
struct ZQJSBridgeResponse {
    qint64 code = 0;
    std::optional<QString> error;
    std::optional<QJsonValue> data;

    QJsonObject jsonDescription() const;
    QString description() const;
    // The usual answer: data holding the JSON text of an object.
    static ZQJSBridgeResponse withData(const QJsonObject& object);
};
