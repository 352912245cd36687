// The cache store: what a configuration becomes, and the local server's
// identity read from the settings through Qt's PKCS#12 import.
#include "cache/config/ZQCacheDataSingleton.h"
#include "TestSupport.h"
#include "TlsIdentity.h"
#include "cache/config/ZQMConfigModel.h"
#include "platform/settings/ZQSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr char kIdentityCategory[] = "tandeo.cache.identity";
using IdentityWarnings = TestSupport::CategoryWarnings<kIdentityCategory>;

ZQMConfigModel configFrom(const QByteArray& json) {
    return *ZQBaseObject::initWithInfo<ZQMConfigModel>(QJsonDocument::fromJson(json).object());
}

TEST(CacheStore, ConvertsTheConfigurationsUnits) {
    const struct {
        const char* json;
        qint64 upResTimer;
        qint64 resTimeout;
        bool useLocalWebCache;
    } cases[] = {
        {"{}", 0, 0, true},
        {R"({"upResTimer": 5, "resTimeout": 3})", 300, 259200, true},
        {R"({"upResTimer": "7", "resTimeout": 1, "disable": true})", 420, 86400, false},
        // Wrong-shaped values leave the defaults.
        {R"({"upResTimer": [], "resTimeout": {}, "disable": [1]})", 0, 0, true},
    };
    for (const auto& c : cases) {
        ZQCacheDataSingleton store;
        EXPECT_EQ(store.upResTimer(), 0);
        store.setupConfigModel(configFrom(c.json));
        EXPECT_EQ(store.upResTimer(), c.upResTimer) << c.json;
        EXPECT_EQ(store.resTimeout(), c.resTimeout) << c.json;
        EXPECT_EQ(store.useLocalWebCache(), c.useLocalWebCache) << c.json;
    }
}

TEST(CacheStore, KeepsTheFolderMapAndMapsTheTwoLocalNames) {
    TestSupport::ScopedSettings names({{ZQSettings::LocalFrontEndHost, "FE.Test.Local"},
                                       {ZQSettings::LocalCoursewareHost, "ppt.test.local"}});
    ZQCacheDataSingleton store;
    EXPECT_TRUE(store.localDomains().isEmpty());
    store.setupConfigModel(configFrom(R"({"dir": {"cdn": ["cdn.x", "cdn.y:8443", 7, ""],
                                                 "broken": "cdn.z", "other": []}})"));
    const QMap<QString, QStringList> expected{{"cdn", {"cdn.x", "cdn.y:8443"}}, {"other", {}}};
    EXPECT_EQ(store.webCacheDomains(), expected);
    const QHash<QString, QString> local{{"fe.test.local", "feStatic"}, {"ppt.test.local", "pptStatic"}};
    EXPECT_EQ(store.localDomains(), local);
}

class CacheStoreIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        made = TestSupport::makeTlsIdentity(folder.filePath("tls"), {"fe.test.local", "ppt.test.local"},
                                            "246810", &error);
        ASSERT_TRUE(made) << error.toStdString();
    }
    QTemporaryDir folder;
    std::optional<TestSupport::TlsIdentity> made;
};

TEST_F(CacheStoreIdentity, ReadsTheNamedIdentityOnceAndKeepsIt) {
    const QString path = folder.filePath("identity.p12");
    ASSERT_TRUE(QFile::copy(made->pkcs12, path));
    TestSupport::ScopedSettings settings(
        {{ZQSettings::LocalServerIdentity, path}, {ZQSettings::LocalServerIdentityPassphrase, "246810"}});
    ZQCacheDataSingleton store;
    const std::optional<ZQSslIdentity> identity = store.sslIdentityAndCertificates();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->certificate, QSslCertificate::fromPath(made->certificate).value(0));
    EXPECT_FALSE(identity->key.isNull());
    // Kept: the file is no longer read.
    QFile::remove(path);
    EXPECT_TRUE(store.sslIdentityAndCertificates());
}

TEST_F(CacheStoreIdentity, AFailedLoadIsLoggedKeepsNothingAndIsTriedAgain) {
    const QString path = folder.filePath("later.p12");
    const struct {
        const char* passphrase;
        bool fileThere;
        const char* logged;
    } failures[] = {
        {"246810", false, "Failed with error code 1"},
        {"000000", true, "Failed with error code 2"},
    };
    ZQCacheDataSingleton store;
    for (const auto& failure : failures) {
        if (failure.fileThere)
            QFile::copy(made->pkcs12, path);
        TestSupport::ScopedSettings settings(
            {{ZQSettings::LocalServerIdentity, path},
             {ZQSettings::LocalServerIdentityPassphrase, failure.passphrase}});
        IdentityWarnings warnings;
        EXPECT_FALSE(store.sslIdentityAndCertificates());
        EXPECT_EQ(warnings.lines(), QStringList{failure.logged});
        // The passphrase is never written to the log.
        EXPECT_FALSE(warnings.text().find(failure.passphrase) != std::string::npos);
    }
    TestSupport::ScopedSettings right(
        {{ZQSettings::LocalServerIdentity, path}, {ZQSettings::LocalServerIdentityPassphrase, "246810"}});
    EXPECT_TRUE(store.sslIdentityAndCertificates());
}

TEST(CacheStoreBuiltIdentity, TheBuildsIdentityNamesTheTwoLocalHosts) {
    // The defaults: the identity the build made, opened by the build's passphrase.
    ZQCacheDataSingleton store;
    const std::optional<ZQSslIdentity> identity = store.sslIdentityAndCertificates();
    ASSERT_TRUE(identity);
    const QStringList names = identity->certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    const ZQSettings& settings = ZQSettings::shared();
    EXPECT_TRUE(names.contains(settings.value(ZQSettings::LocalFrontEndHost)))
        << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(settings.value(ZQSettings::LocalCoursewareHost)));
}

TEST(CacheStoreBuiltIdentity, TheBuildsCertificateIsAServersOnly) {
    // Its key ships with every copy of the library: as an authority it would
    // vouch for any certificate that key signs.
    ZQCacheDataSingleton store;
    const std::optional<ZQSslIdentity> identity = store.sslIdentityAndCertificates();
    ASSERT_TRUE(identity);
    QTemporaryDir folder;
    const QString pem = folder.filePath("built.pem");
    QFile file(pem);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(identity->certificate.toPem());
    file.close();
    QProcess openssl;
    openssl.start("openssl", {"x509", "-noout", "-ext", "basicConstraints,extendedKeyUsage", "-in", pem});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    const QString extensions = QString::fromLatin1(openssl.readAllStandardOutput()).simplified();
    EXPECT_TRUE(extensions.contains("X509v3 Basic Constraints: critical CA:FALSE"))
        << extensions.toStdString();
    EXPECT_TRUE(extensions.contains("X509v3 Extended Key Usage: TLS Web Server Authentication"))
        << extensions.toStdString();
}

} // namespace
