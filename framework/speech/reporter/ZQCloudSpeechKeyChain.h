#pragma once

#include "platform/keychain/ZQSecretStore.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The speech client's items in the program's secret store, by key. An item
// holds bytes (texts as UTF-8); the store keeps them as Base64 text.
class ZQCloudSpeechKeyChain {
public:
    explicit ZQCloudSpeechKeyChain(ZQSecretStore& store);

    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    bool hasValueForKey(const QString& key) const;
    // False without a key, and when the store did not keep the bytes. Storing
    // no bytes deletes the item.
    bool setString(const QString& string, const QString& key);
    bool setData(const std::optional<QByteArray>& data, const QString& key);
    // False without a key.
    bool deleteEntryForKey(const QString& key);

private:
    ZQSecretStore& m_store;
};
