#pragma once

#include <QString>
#include <optional>

// Where the program keeps its secrets (the login token): the desktop's secret
// service, never a file in the clear.
class ZQSecretStore {
public:
    virtual ~ZQSecretStore() = default;
    // The secret kept under the account, or nothing. May wait, but not for long.
    virtual std::optional<QString> read(const QString& account) = 0;
    virtual void write(const QString& account, const QString& secret) = 0;
    // Writes and waits, not for long, for the outcome: true only when the
    // store keeps the secret.
    virtual bool writeAndWait(const QString& account, const QString& secret) = 0;
    virtual void remove(const QString& account) = 0;
};
