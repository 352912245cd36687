#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The records of one kind, kept by a record context.
class ZQRoomStrategyProtocol {
public:
    virtual ~ZQRoomStrategyProtocol() = default;

    virtual bool isRecordValidByKey(const QString& key) const = 0;
    virtual void removeRecordByKey(const QString& key) = 0;
    // A record made from the info; an existing valid record under the key
    // hands on its expiry, otherwise the record expires one day from now.
    virtual void inserOrReplaceRecordByKey(const QString& key, const QVariantMap& info) = 0;
    // The record's flag when the record is valid, else false.
    virtual bool resultOfBooleanByKey(const QString& key) const = 0;
    // The record's flag when the record is valid, else nothing.
    virtual std::optional<bool> resultByKey(const QString& key) const = 0;
    virtual void clean() = 0;
    // The user-defaults key of the stored records.
    virtual QString identifier() const = 0;
    virtual QString JSONString() const = 0;
    // Takes every key whose value is an object as a record; other keys go.
    virtual void prepareDataWith(const QVariantMap& data) = 0;
    // Drops the records that are not valid; true when it dropped any.
    virtual bool checkDataValid() = 0;
};
