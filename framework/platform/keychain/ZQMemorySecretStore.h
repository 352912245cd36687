/*
 * Keeps secrets in a hash by account, where a later write replaces the earlier one and the
 * contents end with the object.
 */
#pragma once

#include "ZQSecretStore.h"

#include <QHash>

// Secrets held for the run only, written nowhere.
class ZQMemorySecretStore : public ZQSecretStore {
public:
    std::optional<QString> read(const QString& account) override {
        const auto it = m_secrets.constFind(account);
        // Comparing with the end keeps an empty secret apart from a missing one: a stored "" comes
        // back as a value.
        return it == m_secrets.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void write(const QString& account, const QString& secret) override { m_secrets.insert(account, secret); }
    bool writeAndWait(const QString& account, const QString& secret) override {
        write(account, secret);
        return true;
    }
    void remove(const QString& account) override { m_secrets.remove(account); }

private:
    QHash<QString, QString> m_secrets;
};
