/*
 * Holds the records in a map in memory and converts them to and from the stored JSON. Each answer
 * is judged by the clock at the moment of the call, because an expired record stays in the map
 * until checkDataValid() or a removal takes it out. A derived class supplies identifier(), the key
 * under which the records are stored.
 */
#pragma once

#include "ZQRecordClock.h"
#include "ZQRoomStrategyItem.h"
#include "ZQRoomStrategyProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <map>

// The strategy of one record model: the records by key in `info`, each expiring
// one day after it was first written.
template <class Model> class ZQRoomStrategy : public ZQRoomStrategyProtocol {
public:
    static constexpr qint64 Lifetime = 86400; // seconds

    explicit ZQRoomStrategy(ZQRecordClock clock = ZQSystemRecordClock)
        : m_clock(std::move(clock)) {}

    std::map<QString, Model>& info() { return m_info; }
    const std::map<QString, Model>& info() const { return m_info; }

    bool isRecordValidByKey(const QString& key) const override {
        const auto found = m_info.find(key);
        return found != m_info.end() && found->second.isValid(m_clock());
    }
    void removeRecordByKey(const QString& key) override { m_info.erase(key); }
    void inserOrReplaceRecordByKey(const QString& key, const QVariantMap& info) override {
        // Read once, so that the old record's validity and the new expiry are judged from the same
        // moment.
        const QDateTime now = m_clock();
        // Starts from a fresh model: a field absent from the info gets its default, not the old
        // record's value. An expiry in the info is overwritten below.
        Model model;
        model.fillWithInfo(QJsonObject::fromVariantMap(info));
        const auto found = m_info.find(key);
        // An expired record gives no expiry to its successor: the new choice
        // would be lost at once.
        model.expireDate = found != m_info.end() && found->second.isValid(now) ? found->second.expireDate
                                                                               : now.addSecs(Lifetime);
        m_info.insert_or_assign(key, model);
    }
    bool resultOfBooleanByKey(const QString& key) const override { return resultByKey(key).value_or(false); }
    std::optional<bool> resultByKey(const QString& key) const override {
        const auto found = m_info.find(key);
        // Nothing, unlike false, tells the caller that no valid record exists.
        if (found == m_info.end() || !found->second.isValid(m_clock()))
            return std::nullopt;
        return found->second.flag;
    }
    void clean() override { m_info.clear(); }
    QString JSONString() const override {
        // Only the time zone of this time is used; expired records are written too.
        const QDateTime zone = m_clock();
        QJsonObject all;
        for (const auto& [key, model] : m_info)
            all.insert(key, model.toJson(zone));
        return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
    }
    void prepareDataWith(const QVariantMap& data) override {
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (it.value().typeId() != QMetaType::QVariantMap) {
                m_info.erase(it.key());
                continue;
            }
            Model model;
            // The result can be ignored: a malformed field clears the expiry, so checkDataValid()
            // later drops the record.
            model.fillWithInfo(QJsonObject::fromVariantMap(it.value().toMap()));
            m_info.insert_or_assign(it.key(), model);
        }
    }
    bool checkDataValid() override {
        if (m_info.empty())
            return false;
        const QDateTime now = m_clock();
        bool removed = false;
        for (auto it = m_info.begin(); it != m_info.end();) {
            if (it->second.isValid(now)) {
                ++it;
            } else {
                // Erasing invalidates the iterator, so the loop goes on from the one erase()
                // returns.
                it = m_info.erase(it);
                removed = true;
            }
        }
        return removed;
    }

private:
    ZQRecordClock m_clock;
    std::map<QString, Model> m_info;
};
