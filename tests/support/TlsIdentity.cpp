/*
 * Drives the openssl command-line tool to build a test authority and a server identity signed by
 * it. Four runs follow one another: authority, server key with its signing request, signed
 * certificate, PKCS#12 bundle. The later runs read files the earlier ones wrote, so their order is
 * fixed, and the first failure ends the chain with no identity.
 */
#include "TlsIdentity.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace TestSupport {

namespace {
bool openssl(const QStringList& arguments, QString* error) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // A tool that cannot start, runs past 30 seconds, crashes or exits with a nonzero code counts
    // as failed. The merged channels put its error output into the message.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1: %2")
                         .arg(arguments.join(' '), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}
} // namespace

std::optional<TlsIdentity> makeTlsIdentity(const QString& folder, const QStringList& names,
                                           const QString& passphrase, QString* error) {
    const QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    TlsIdentity made;
    made.caCertificate = dir.filePath(QStringLiteral("ca.pem"));
    made.certificate = dir.filePath(QStringLiteral("server.pem"));
    made.key = dir.filePath(QStringLiteral("server.key"));
    made.pkcs12 = dir.filePath(QStringLiteral("server.p12"));
    made.passphrase = passphrase;
    const QString caKey = dir.filePath(QStringLiteral("ca.key"));
    const QString request = dir.filePath(QStringLiteral("server.csr"));
    const QString extensions = dir.filePath(QStringLiteral("server.ext"));
    QStringList alternatives;
    // Names a.test and b.test become "DNS:a.test,DNS:b.test", so each name is entered as a DNS
    // name, the first one included.
    for (const QString& name : names)
        alternatives << QStringLiteral("DNS:") + name;
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly))
        return std::nullopt;
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
              "subjectAltName=" +
              alternatives.join(',').toLatin1() + "\n");
    // Closing flushes the buffered text to disk before the signing run reads it through -extfile.
    ext.close();
    // Shared by both key-making runs; -nodes leaves the keys unencrypted, so the later runs can
    // read them without asking for a passphrase.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!openssl(QStringList{"req", "-x509"} + ec +
                     QStringList{"-keyout", caKey, "-out", made.caCertificate, "-days", "30", "-subj",
                                 "/CN=Tandeo Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                 error) ||
        !openssl(QStringList{"req"} + ec +
                     QStringList{"-keyout", made.key, "-out", request, "-subj", "/CN=" + names.value(0)},
                 error) ||
        !openssl({"x509", "-req", "-in", request, "-CA", made.caCertificate, "-CAkey", caKey,
                  "-CAcreateserial", "-out", made.certificate, "-days", "30", "-extfile", extensions},
                 error) ||
        !openssl({"pkcs12", "-export", "-inkey", made.key, "-in", made.certificate, "-out", made.pkcs12,
                  "-passout", "pass:" + passphrase},
                 error))
        return std::nullopt;
    return made;
}

} // namespace TestSupport
