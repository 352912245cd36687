#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace TestSupport {

// A certificate authority of a test and a server identity it signed, made
// with Debian's openssl: PEM files, and the identity as a PKCS#12 file.
struct TlsIdentity {
    QString caCertificate;
    QString certificate;
    QString key;
    QString pkcs12;
    QString passphrase;
};

// Makes them in the folder for the host names (the first is the common name).
std::optional<TlsIdentity> makeTlsIdentity(const QString& folder, const QStringList& names,
                                           const QString& passphrase = QStringLiteral("123456"),
                                           QString* error = nullptr);

} // namespace TestSupport
