#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace ZQModelJson {
// Whether properties that hold nothing (a null text, an absent optional) are
// written as null or left out of written JSON. An empty list holds something:
// the page reads [] and a missing member differently, so a list that may be
// absent is a std::optional.
enum class Empty { Written, Omitted };

// The properties a fill left as they were: those whose member was absent or
// null, and those whose member held a value of a type the property does not take.
struct FillReport {
    QStringList missing;
    QStringList mistyped;
    bool isComplete() const { return missing.isEmpty() && mistyped.isEmpty(); }
};
} // namespace ZQModelJson

// Base of the plain models. A model is a Q_GADGET whose Q_PROPERTYs (normally
// MEMBER properties) are filled from a JSON object by name, written back to
// JSON, archived and compared, all through the one mechanism below. Nested
// models and lists of models are filled too. A model class writes:
//
//     class ZQRoomUser : public ZQBaseObject {
//         Q_GADGET
//         ZQ_MODEL
//         Q_PROPERTY(quint64 userid MEMBER userid)
//     public:
//         quint64 userid = 0;
//     };
//
// Copying is the C++ copy (a shallow copy, as the models hold values).
class ZQBaseObject {
    Q_GADGET
public:
    ZQBaseObject() = default;
    ZQBaseObject(const ZQBaseObject&) = default;
    ZQBaseObject& operator=(const ZQBaseObject&) = default;
    virtual ~ZQBaseObject() = default;

    virtual const QMetaObject* modelMetaObject() const { return &staticMetaObject; }

    // A new model filled from the value; nothing when it is not a JSON object.
    template <class T> static std::optional<T> initWithInfo(const QJsonValue& info) {
        if (!info.isObject())
            return std::nullopt;
        T model;
        model.fillWithInfo(info.toObject());
        return model;
    }
    template <class T> static std::optional<T> initWithInfo(const QVariantMap& info) {
        return initWithInfo<T>(QJsonValue(QJsonObject::fromVariantMap(info)));
    }

    // Sets every property whose JSON key is present and not null; others keep
    // their values.
    void fillWithInfo(const QJsonObject& info) { fillWithInfoReporting(info); }
    // The same fill, telling which properties kept their values.
    ZQModelJson::FillReport fillWithInfoReporting(const QJsonObject& info);

    // The model as JSON, by property name (nested models and lists included).
    QJsonObject toJson(ZQModelJson::Empty empty = ZQModelJson::Empty::Written) const;
    QVariantMap propertyValues() const;

    QByteArray archive() const;
    template <class T> static std::optional<T> unarchive(const QByteArray& bytes) {
        T model;
        if (!model.restoreArchive(bytes))
            return std::nullopt;
        return model;
    }
    bool restoreArchive(const QByteArray& bytes);

    // Property by property.
    bool isEqualToModel(const ZQBaseObject& other) const;
    friend bool operator==(const ZQBaseObject& a, const ZQBaseObject& b) { return a.isEqualToModel(b); }

    QVariant propertyValue(const char* name) const;
    bool setPropertyValue(const char* name, const QJsonValue& value);

protected:
    // The JSON key of a property; models that map names differently override it.
    virtual QString jsonKeyForProperty(const QString& propertyName) const { return propertyName; }
    // Called after the generic fill, for the few fields built by hand.
    virtual void didFillWithInfo(const QJsonObject& info) { Q_UNUSED(info) }
    // Properties that take no part in filling, JSON and archiving.
    virtual bool isIgnoredProperty(const QString& propertyName) const {
        Q_UNUSED(propertyName)
        return false;
    }

private:
    bool writeProperty(const QMetaProperty& property, const QJsonValue& value);
};

#define ZQ_MODEL                                                                                             \
public:                                                                                                      \
    const QMetaObject* modelMetaObject() const override {                                                    \
        return &staticMetaObject;                                                                            \
    }                                                                                                        \
                                                                                                             \
private:

namespace ZQModelJson {
// Converts a JSON value to a variant of the given type, as a lenient mapper
// would: numeric texts fill numbers, numbers fill texts (fractions in their
// shortest form), objects fill models. Null converts only to a type that takes
// any JSON value.
QVariant convert(const QJsonValue& value, QMetaType type, bool* ok = nullptr);
// The JSON form of a property value (models become objects, lists arrays).
QJsonValue toJson(const QVariant& value, Empty empty = Empty::Written);
// True when the value holds nothing (invalid, a null text or an absent
// optional).
bool holdsNothing(const QVariant& value);

// A field that may be absent (an optional model, number or list) is a
// std::optional<T> property; its type is made known once, at load time, with
// ZQ_REGISTER_OPTIONAL_FIELD(T) in a source file.
struct OptionalType {
    QMetaType valueType;
    QVariant (*value)(const QVariant& optional); // invalid when absent
    QVariant (*make)(const QVariant& value);
};
bool registerOptionalType(QMetaType type, OptionalType info);
template <class T> bool registerOptional() {
    return registerOptionalType(
        QMetaType::fromType<std::optional<T>>(),
        OptionalType{
            QMetaType::fromType<T>(),
            [](const QVariant& optional) {
                const auto* held = static_cast<const std::optional<T>*>(optional.constData());
                return held && *held ? QVariant::fromValue(**held) : QVariant();
            },
            [](const QVariant& value) { return QVariant::fromValue(std::optional<T>(value.value<T>())); }});
}
} // namespace ZQModelJson

// One flag per registration; the counter keeps apart the names of every file
// compiled together.
#define ZQ_MODEL_JOIN_(a, b) a##b
#define ZQ_MODEL_JOIN(a, b) ZQ_MODEL_JOIN_(a, b)
#define ZQ_MODEL_OPTIONAL_FLAG ZQ_MODEL_JOIN(zqOptionalRegistered, __COUNTER__)
#define ZQ_REGISTER_OPTIONAL_FIELD(...)                                                                      \
    namespace {                                                                                              \
    [[maybe_unused]] const bool ZQ_MODEL_OPTIONAL_FLAG = ZQModelJson::registerOptional<__VA_ARGS__>();       \
    }
