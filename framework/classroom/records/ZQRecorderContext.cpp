/*
 * Passes record calls on to the current strategy and mirrors its records as one JSON text in the
 * user defaults, under the strategy's identifier. Setting a strategy reads that text, hands it
 * over as a map and lets expired records go. A change reaches the strategy before save() runs,
 * because save() writes whatever the strategy holds at that moment. Without a strategy, changes do
 * nothing and queries answer false or nothing.
 */
#include "ZQRecorderContext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

ZQRecorderContext::ZQRecorderContext(QSettings& userDefaults,
                                     std::shared_ptr<ZQRoomStrategyProtocol> strategy)
    : m_userDefaults(userDefaults) {
    setStrategy(std::move(strategy));
}

void ZQRecorderContext::setStrategy(std::shared_ptr<ZQRoomStrategyProtocol> strategy) {
    // Compares pointers, so setting the same object again does not reload it; prepareAndCheck()
    // does.
    if (strategy == m_strategy)
        return;
    m_strategy = std::move(strategy);
    if (m_strategy)
        prepareAndCheck();
}

void ZQRecorderContext::prepareAndCheck() {
    if (!m_strategy)
        return;
    const QVariant stored = m_userDefaults.value(m_strategy->identifier());
    if (!stored.isValid())
        return;
    if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
        if (document.isObject())
            m_strategy->prepareDataWith(document.object().toVariantMap());
    }
    // Also runs when the stored value could not be used, and then checks what the strategy already
    // held in memory.
    check();
}

void ZQRecorderContext::check() {
    // checkDataValid() itself removes the records, so the defaults are written only when memory
    // has changed.
    if (m_strategy && m_strategy->checkDataValid())
        save();
}

void ZQRecorderContext::save() {
    if (!m_strategy)
        return;
    m_userDefaults.setValue(m_strategy->identifier(), m_strategy->JSONString());
    m_userDefaults.sync();
}

void ZQRecorderContext::clean() {
    if (!m_strategy)
        return;
    m_userDefaults.remove(m_strategy->identifier());
    m_userDefaults.sync();
    m_strategy->clean();
}

void ZQRecorderContext::updateRecordByKey(const QString& key, const QVariantMap& info) {
    if (!m_strategy)
        return;
    m_strategy->inserOrReplaceRecordByKey(key, info);
    save();
}

void ZQRecorderContext::removeRecordByKey(const QString& key) {
    if (!m_strategy)
        return;
    m_strategy->removeRecordByKey(key);
    save();
}

bool ZQRecorderContext::isRecordValidByKey(const QString& key) const {
    return m_strategy && m_strategy->isRecordValidByKey(key);
}

bool ZQRecorderContext::resultOfBooleanByKey(const QString& key) const {
    return m_strategy && m_strategy->resultOfBooleanByKey(key);
}

std::optional<bool> ZQRecorderContext::resultByKey(const QString& key) const {
    return m_strategy ? m_strategy->resultByKey(key) : std::nullopt;
}
