/*
 * Reads and writes items of the secret store as Base64 text. Reads of texts and presence checks go
 * through dataForKey, and text writes go through setData, so the encoding and the empty-key rule
 * are the same for them.
 */
#include "ZQCloudSpeechKeyChain.h"

ZQCloudSpeechKeyChain::ZQCloudSpeechKeyChain(ZQSecretStore& store)
    : m_store(store) {}

std::optional<QByteArray> ZQCloudSpeechKeyChain::dataForKey(const QString& key) const {
    if (key.isEmpty())
        return std::nullopt;
    const std::optional<QString> stored = m_store.read(key);
    if (!stored)
        return std::nullopt;
    // Decoding stops at the first bad character, so a damaged item counts as absent instead of
    // yielding part of its bytes.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QString> ZQCloudSpeechKeyChain::stringForKey(const QString& key) const {
    const std::optional<QByteArray> data = dataForKey(key);
    return data ? std::optional<QString>(QString::fromUtf8(*data)) : std::nullopt;
}

bool ZQCloudSpeechKeyChain::hasValueForKey(const QString& key) const {
    return dataForKey(key).has_value();
}

bool ZQCloudSpeechKeyChain::setString(const QString& string, const QString& key) {
    return setData(string.toUtf8(), key);
}

bool ZQCloudSpeechKeyChain::setData(const std::optional<QByteArray>& data, const QString& key) {
    if (key.isEmpty())
        return false;
    if (!data) {
        m_store.remove(key);
        return true;
    }
    // Empty bytes are still written, as an empty text; only a missing value removes the item.
    return m_store.writeAndWait(key, QString::fromLatin1(data->toBase64()));
}

bool ZQCloudSpeechKeyChain::deleteEntryForKey(const QString& key) {
    if (key.isEmpty())
        return false;
    m_store.remove(key);
    return true;
}
