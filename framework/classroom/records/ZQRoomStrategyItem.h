#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One stage, big-mode or class-state record: the classroom, the expiry and one
// flag, stored as {"roomID": text, "expireDate": "yyyy-MM-ddTHH:mm:ss+hhmm",
// <flag>: 1 or 0}. A stored record of another shape (a field of the wrong type,
// a date in another form) reads as a record without expiry, which is never
// valid.
class ZQRoomStrategyItem {
public:
    explicit ZQRoomStrategyItem(const char* flagKey)
        : m_flagKey(flagKey) {}
    virtual ~ZQRoomStrategyItem() = default;

    QString roomID;
    QDateTime expireDate; // invalid when there is none
    bool flag = false;

    const char* flagKey() const { return m_flagKey; }

    // The record exists with an expiry that now has not passed.
    bool isValid(const QDateTime& now) const { return expireDate.isValid() && now <= expireDate; }

    // Fills the fields from a stored or handed-in object. Absent fields keep
    // their values; false when a field is of the wrong shape (the expiry is
    // then cleared).
    bool fillWithInfo(const QJsonObject& info);
    // The stored form, the date in the zone of `zone`.
    QJsonObject toJson(const QDateTime& zone) const;

    // "2024-03-06T14:07:09+0800" for that instant in the zone of `zone`.
    static QString formatDate(const QDateTime& date, const QDateTime& zone);
    // The date of a text in exactly that form, else nothing.
    static std::optional<QDateTime> parseDate(const QString& text);

private:
    const char* m_flagKey;
};
