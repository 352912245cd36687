/*
 * Moves data between gadget models and JSON by walking the property table that modelMetaObject
 * gives. A fill picks the member for a property and passes it through ZQModelJson::convert, which
 * calls itself for optionals, list elements and nested models; ZQModelJson::toJson takes the
 * opposite way. Archiving and comparison are built on that JSON form. Both directions share one
 * table of optional types, and an optional has to be registered there before a property of its
 * type can be converted.
 */
#include "ZQBaseObject.h"

#include <QCborValue>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QSequentialIterable>

namespace {

// Pointers to models are excluded because the callers cast the variant's storage straight to
// ZQBaseObject. That cast also needs ZQBaseObject to lie at the start of the model, so it has to
// be the first base class.
bool isModelType(QMetaType type) {
    const QMetaObject* mo = type.metaObject();
    return mo && mo->inherits(&ZQBaseObject::staticMetaObject) &&
           !(type.flags() & QMetaType::PointerToGadget);
}

bool isIntegerType(int id) {
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Booleans count as 1 and 0, and text may have blanks around the number: " 2.5 " gives 2.5, while
// "abc" gives nothing.
std::optional<double> numberFrom(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

// The excluded types are kept whole rather than taken apart element by element. QVariantList is
// not among them, so models inside one are written through toJson too.
bool isSequenceType(QMetaType type) {
    const int id = type.id();
    if (id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QVariantMap ||
        id == QMetaType::QVariantHash || id == QMetaType::QJsonObject || id == QMetaType::QJsonArray)
        return false;
    return QMetaType::canView(type, QMetaType::fromType<QSequentialIterable>());
}

// Registrations run while static objects of various source files are being initialised, in no
// fixed order between files. A function's static is built on first use, so the table exists
// whichever comes first.
QHash<int, ZQModelJson::OptionalType>& optionalTypes() {
    static QHash<int, ZQModelJson::OptionalType> table;
    return table;
}

// The pointer leads into the hash, so it must not be kept across a later registration.
const ZQModelJson::OptionalType* optionalType(QMetaType type) {
    const auto& table = optionalTypes();
    const auto it = table.constFind(type.id());
    return it == table.constEnd() ? nullptr : &it.value();
}

// A key map entry "a.b" names member "b" of the object in member "a".
QJsonValue valueAtKeyPath(const QJsonObject& info, const QString& path) {
    // For "a.b" in {"a": {"b": 5}} the first step gives the inner object and the second gives 5. A
    // step into something that is not an object ends as undefined, which the fill counts as
    // missing.
    QJsonValue value = info;
    for (const QStringView step : QStringView(path).split(u'.')) {
        if (!value.isObject())
            return QJsonValue(QJsonValue::Undefined);
        value = value.toObject().value(step);
    }
    return value;
}

} // namespace

namespace ZQModelJson {

// Registering a type again replaces its entry. The constant result lets a namespace-level flag be
// initialised by the call.
bool registerOptionalType(QMetaType type, OptionalType info) {
    optionalTypes().insert(type.id(), info);
    return true;
}

// Exact types are tried first, then integers, optionals, models and sequences, with Qt's own
// conversion last. Callers must test ok rather than the variant: a number asked for as a
// QJsonObject gives a valid, empty object with ok false.
QVariant convert(const QJsonValue& value, QMetaType type, bool* ok) {
    auto result = [ok](QVariant v, bool good) {
        if (ok)
            *ok = good;
        return v;
    };
    const int id = type.id();
    // A null member is no value: the field it would fill keeps what it holds,
    // and a list skips it like any element of the wrong type.
    if ((value.isNull() || value.isUndefined()) && id != QMetaType::QJsonValue && id != QMetaType::QVariant)
        return result(QVariant(), false);
    switch (id) {
    case QMetaType::QJsonValue:
        return result(QVariant::fromValue(value), true);
    case QMetaType::QJsonObject:
        return result(QVariant::fromValue(value.toObject()), value.isObject());
    case QMetaType::QJsonArray:
        return result(QVariant::fromValue(value.toArray()), value.isArray());
    case QMetaType::QVariant:
        return result(value.toVariant(), true);
    case QMetaType::QVariantMap:
        return result(value.toObject().toVariantMap(), value.isObject());
    case QMetaType::QVariantList:
        return result(value.toArray().toVariantList(), value.isArray());
    case QMetaType::QString:
        if (value.isString())
            return result(value.toString(), true);
        if (value.isDouble()) {
            const double d = value.toDouble();
            // toInteger gives 0 for a fraction, so 2.5 fails the comparison and is written as a
            // double, while 5 becomes "5" without a decimal part. Integers beyond 2^53 keep their
            // exact digits this way.
            const qint64 i = value.toInteger();
            // The shortest text that reads back as the same double: 0.1, not 0.10000000000000001.
            return result(double(i) == d ? QString::number(i)
                                         : QString::number(d, 'g', QLocale::FloatingPointShortest),
                          true);
        }
        if (value.isBool())
            return result(QString::number(value.toBool() ? 1 : 0), true);
        return result(QVariant(), false);
    case QMetaType::Bool:
        // The words are tried before numbers, so "yes" is true and the text "null" is false. Other
        // text must be numeric: "2" is true, "maybe" fails.
        if (value.isString()) {
            const QString text = value.toString().trimmed().toLower();
            if (text == u"true" || text == u"yes")
                return result(true, true);
            if (text == u"false" || text == u"no" || text == u"null" || text == u"nil")
                return result(false, true);
        }
        if (const auto number = numberFrom(value))
            return result(*number != 0.0, true);
        return result(QVariant(), false);
    case QMetaType::Double:
    case QMetaType::Float:
        if (const auto number = numberFrom(value)) {
            QVariant v(*number);
            v.convert(type);
            return result(v, true);
        }
        return result(QVariant(), false);
    default:
        break;
    }
    if (isIntegerType(id)) {
        std::optional<double> number;
        // Whole numbers go through toInteger, not double, which would round integers beyond 2^53.
        if (value.isDouble() && double(value.toInteger()) == value.toDouble()) {
            QVariant v(value.toInteger());
            v.convert(type);
            return result(v, true);
        }
        if (value.isString()) {
            bool good = false;
            const QString text = value.toString().trimmed();
            // Unsigned comes first so that texts above the signed 64-bit range, such as
            // "18446744073709551615", are read exactly; "-5" fails here and is taken by the signed
            // attempt.
            const qulonglong u = text.toULongLong(&good);
            if (good) {
                QVariant v(u);
                v.convert(type);
                return result(v, true);
            }
            const qlonglong s = text.toLongLong(&good);
            if (good) {
                QVariant v(s);
                v.convert(type);
                return result(v, true);
            }
        }
        // Left over are booleans, fractions and texts such as "1e3". The cast cuts the fraction
        // off, so 12.7 becomes 12.
        number = numberFrom(value);
        if (number) {
            QVariant v = QVariant::fromValue(qint64(*number));
            v.convert(type);
            return result(v, true);
        }
        return result(QVariant(), false);
    }
    // The inner type decides whether the value fits. A null was refused above, so it does not
    // empty an optional that already holds something.
    if (const OptionalType* optional = optionalType(type)) {
        bool good = false;
        const QVariant held = convert(value, optional->valueType, &good);
        return good ? result(optional->make(held), true) : result(QVariant(), false);
    }
    if (isModelType(type)) {
        if (!value.isObject())
            return result(QVariant(), false);
        // The nested model starts from its defaults and replaces the old one as a whole; fields
        // its object lacks are not carried over. What the nested fill left unset is not reported
        // to the outer one.
        QVariant model(type);
        static_cast<ZQBaseObject*>(model.data())->fillWithInfo(value.toObject());
        return result(model, true);
    }
    if (isSequenceType(type)) {
        if (!value.isArray())
            return result(QVariant(), false);
        QVariant container(type);
        // The iterable is a view onto the container's storage, so adding to it fills the container
        // itself.
        QSequentialIterable iterable;
        if (!QMetaType::view(type, container.data(), QMetaType::fromType<QSequentialIterable>(), &iterable))
            return result(QVariant(), false);
        const QMetaType elementType = iterable.metaContainer().valueMetaType();
        // Elements that do not convert are dropped and the list still succeeds: [1, "x", 3] read
        // as integers gives [1, 3], so positions may shift.
        for (const QJsonValue& element : value.toArray()) {
            bool good = false;
            QVariant converted = convert(element, elementType, &good);
            if (good)
                iterable.addValue(converted);
        }
        return result(container, true);
    }
    // Types without a rule above, such as dates given as ISO text, depend on the conversions
    // QVariant knows.
    QVariant v = value.toVariant();
    const bool good = v.convert(type);
    return result(v, good);
}

// Zero, false and an empty list count as held. An optional is judged by presence alone, not by
// what is inside it.
bool holdsNothing(const QVariant& value) {
    const QMetaType type = value.metaType();
    if (!value.isValid() || (type.id() == QMetaType::QString && value.toString().isNull()))
        return true;
    if (const OptionalType* optional = optionalType(type))
        return !optional->value(value).isValid();
    return false;
}

// Absent optionals become null through the invalid-value test. Leaving members out happens in
// ZQBaseObject::toJson, so an empty element inside a list is still written as null and the others
// keep their places.
QJsonValue toJson(const QVariant& value, Empty empty) {
    const QMetaType type = value.metaType();
    if (!value.isValid())
        return QJsonValue();
    if (const OptionalType* optional = optionalType(type))
        return toJson(optional->value(value), empty);
    if (isModelType(type))
        return static_cast<const ZQBaseObject*>(value.constData())->toJson(empty);
    if (type.id() == QMetaType::QJsonValue)
        return value.toJsonValue();
    if (type.id() == QMetaType::QJsonObject)
        return value.toJsonObject();
    if (type.id() == QMetaType::QJsonArray)
        return value.toJsonArray();
    if (isSequenceType(type)) {
        QJsonArray array;
        const QSequentialIterable iterable = value.value<QSequentialIterable>();
        for (const QVariant& element : iterable)
            array.append(toJson(element, empty));
        return array;
    }
    // The bits are kept as a signed integer: 2^64 - 1 is written as -1, and convert turns -1 back
    // into 2^64 - 1 for an unsigned property.
    if (type.id() == QMetaType::ULongLong)
        return QJsonValue(qint64(value.toULongLong()));
    return QJsonValue::fromVariant(value);
}

} // namespace ZQModelJson

// Inherited properties are covered as well. Read-only and ignored ones are passed over without
// appearing in the report. The hook runs after the loop, so it sees the filled fields, and it runs
// even when some are missing.
ZQModelJson::FillReport ZQBaseObject::fillWithInfoReporting(const QJsonObject& info) {
    ZQModelJson::FillReport report;
    const QMetaObject* mo = modelMetaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (!property.isWritable() || isIgnoredProperty(name))
            continue;
        const QString key = jsonKeyForProperty(name);
        // A member literally named "a.b" wins over the path. toJson writes mapped keys flat in
        // that form, so its output can be read back.
        QJsonValue value = info.value(key);
        if (value.isUndefined() && key.contains(u'.'))
            value = valueAtKeyPath(info, key);
        // This skips null even for a QJsonValue property, which convert would accept;
        // setPropertyValue has no such test and can store one.
        if (value.isUndefined() || value.isNull()) {
            report.missing << name;
            continue;
        }
        if (!writeProperty(property, value))
            report.mistyped << name;
    }
    didFillWithInfo(info);
    return report;
}

// Conversion comes before the write, so a value that does not fit leaves the property untouched.
bool ZQBaseObject::writeProperty(const QMetaProperty& property, const QJsonValue& value) {
    bool ok = false;
    const QVariant converted = ZQModelJson::convert(value, property.metaType(), &ok);
    if (!ok)
        return false;
    return property.writeOnGadget(this, converted);
}

QVariant ZQBaseObject::propertyValue(const char* name) const {
    const QMetaObject* mo = modelMetaObject();
    const int index = mo->indexOfProperty(name);
    return index < 0 ? QVariant() : mo->property(index).readOnGadget(this);
}

// Takes the property's own name, not its JSON key, and neither consults the ignored list nor runs
// the hook.
bool ZQBaseObject::setPropertyValue(const char* name, const QJsonValue& value) {
    const QMetaObject* mo = modelMetaObject();
    const int index = mo->indexOfProperty(name);
    return index >= 0 && writeProperty(mo->property(index), value);
}

// Values stay as they are held, so a nested model remains a model here, unlike in toJson.
QVariantMap ZQBaseObject::propertyValues() const {
    QVariantMap values;
    const QMetaObject* mo = modelMetaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (!isIgnoredProperty(name))
            values.insert(name, property.readOnGadget(this));
    }
    return values;
}

// Read-only properties are written although a fill skips them.
QJsonObject ZQBaseObject::toJson(ZQModelJson::Empty empty) const {
    QJsonObject json;
    const QMetaObject* mo = modelMetaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (isIgnoredProperty(name))
            continue;
        const QVariant value = property.readOnGadget(this);
        if (empty == ZQModelJson::Empty::Omitted && ZQModelJson::holdsNothing(value))
            continue;
        json.insert(jsonKeyForProperty(name), ZQModelJson::toJson(value, empty));
    }
    return json;
}

// CBOR keeps 64-bit integers exact. Properties that hold nothing are stored as null.
QByteArray ZQBaseObject::archive() const {
    return QCborValue::fromJsonValue(toJson()).toCbor();
}

// The bytes are parsed before the model is touched, so broken data changes nothing. Stored nulls
// are skipped by the fill: restoring into a model already in use keeps its old values there. True
// means the archive was readable, not that every property was found in it.
bool ZQBaseObject::restoreArchive(const QByteArray& bytes) {
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return false;
    fillWithInfo(value.toJsonValue().toObject());
    return true;
}

// Models of different classes differ even when their JSON is the same. Ignored properties do not
// count.
bool ZQBaseObject::isEqualToModel(const ZQBaseObject& other) const {
    return modelMetaObject() == other.modelMetaObject() && toJson() == other.toJson();
}

// Without its registration, an optional property would fall through to QVariant's conversion,
// which has no rule for it, and be reported as mistyped.
ZQ_REGISTER_OPTIONAL_FIELD(double)
ZQ_REGISTER_OPTIONAL_FIELD(QStringList)
