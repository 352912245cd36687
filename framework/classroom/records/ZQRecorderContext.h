#pragma once

#include "ZQRoomStrategyProtocol.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QSettings;

// Keeps the records of one strategy in the user defaults: setting a strategy
// loads its stored records and drops the expired ones; every change is written
// back at once.
class ZQRecorderContext {
public:
    ZQRecorderContext(QSettings& userDefaults, std::shared_ptr<ZQRoomStrategyProtocol> strategy);

    const std::shared_ptr<ZQRoomStrategyProtocol>& strategy() const { return m_strategy; }
    // A strategy other than the current one is kept and, unless empty, loaded.
    void setStrategy(std::shared_ptr<ZQRoomStrategyProtocol> strategy);
    void replace(std::shared_ptr<ZQRoomStrategyProtocol> strategy) { setStrategy(std::move(strategy)); }

    // Loads the stored records; stored text that is no JSON object counts as
    // no records.
    void prepareAndCheck();
    // Drops the expired records and writes the rest when any went.
    void check();
    void save();
    // Removes the stored records and those in memory.
    void clean();

    void updateRecordByKey(const QString& key, const QVariantMap& info);
    void removeRecordByKey(const QString& key);
    bool isRecordValidByKey(const QString& key) const;
    bool resultOfBooleanByKey(const QString& key) const;
    std::optional<bool> resultByKey(const QString& key) const;

private:
    QSettings& m_userDefaults;
    std::shared_ptr<ZQRoomStrategyProtocol> m_strategy;
};
