// The local server as the embedded browser meets it: the test's own
// certificate authority is trusted in a throw-away NSS database under the
// test's home, the two local names resolve to 127.0.0.1, and the browser
// judges the server's certificate as it judges any other.
#include "CacheTestSupport.h"
#include "TlsIdentity.h"
#include "ZQTestEnvironment.h"
#include "cache/config/ZQMConfigModel.h"
#include "platform/settings/ZQSettings.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace {

const QString kFrontEnd = "fe.tandeo.test";
const QString kCourseware = "ppt.tandeo.test";
// Left out of the certificate on purpose, to be the name the browser must refuse.
const QString kOther = "other.tandeo.test";

// True only when the tool ended within 30 s with exit code 0. Its error stream is merged into the
// output, which is filled in on failure too, so the assertions can print what went wrong.
bool certutil(const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("certutil", arguments);
    const bool ended = process.waitForFinished(30000);
    *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitCode() == 0;
}

TEST(LocalServerInTheBrowser, APageOnTheFrontEndNameRunsACachedScriptAndAnotherNameIsRefused) {
    // The browser reads its trust store and host rules when it first starts.
    QTemporaryDir tls;
    QString error;
    const auto identity =
        TestSupport::makeTlsIdentity(tls.path(), {kFrontEnd, kCourseware}, "864209", &error);
    ASSERT_TRUE(identity) << error.toStdString();
    // Chromium on Linux looks for user-added certificate authorities in this folder under the home
    // directory.
    const QString nssdb = QDir::home().filePath(".pki/nssdb");
    ASSERT_TRUE(QDir().mkpath(nssdb));
    QString output;
    ASSERT_TRUE(certutil({"-d", "sql:" + nssdb, "-N", "--empty-password"}, &output)) << output.toStdString();
    // "C,," trusts the authority for issuing TLS server certificates and for nothing else; the
    // fields for mail and code signing stay empty.
    ASSERT_TRUE(certutil(
        {"-d", "sql:" + nssdb, "-A", "-t", "C,,", "-n", "Tandeo Test CA", "-i", identity->caCertificate},
        &output))
        << output.toStdString();
    // Appended to the flags already set, so those the environment needs survive. The other name is
    // mapped as well: it has to reach the server and fail on its certificate, not on name
    // resolution.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                                              " --host-resolver-rules=\"MAP " + kFrontEnd.toLatin1() +
                                              " 127.0.0.1, MAP " + kOther.toLatin1() + " 127.0.0.1\"");

    TestSupport::ScopedSettings settings({{ZQSettings::LocalFrontEndHost, kFrontEnd},
                                          {ZQSettings::LocalCoursewareHost, kCourseware},
                                          {ZQSettings::LocalServerIdentity, identity->pkcs12},
                                          {ZQSettings::LocalServerIdentityPassphrase, "864209"}});
    ZQTestEnvironment env;
    CacheTestServices cache(env.qos);
    cache.store.setupConfigModel(ZQMConfigModel());
    // A file is served from the cache only with its index row, so both are made here, the row
    // under the MD5 of the sub path.
    const auto place = [&](const QString& subPath, const QByteArray& content) {
        const QString path = QDir(cache.files.dataPath()).filePath(subPath);
        TestSupport::writeFile(path, content);
        cache.index.updateDataWithMd5Key(MD5::md5(subPath), subPath);
    };
    // The title starts as "waiting" and only app.js changes it, so the title tells whether the
    // script ran. The front-end name stands for the feStatic folder, which is why the URL below
    // begins at /lesson.
    place("feStatic/lesson/page.html",
          "<!DOCTYPE html><html><head><title>waiting</title><script src=\"app.js\"></script></head></html>");
    place("feStatic/lesson/app.js", "document.title = 'cached script ran';");
    // The rows are written in the background and must be in the table before the browser asks for
    // the files.
    cache.waitForStatements();
    cache.localServer.start();
    const quint16 port = cache.localServer.listeningPort();

    // Declared before the page, because a profile has to outlive the pages that use it.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QList<QUrl> refused;
    QObject::connect(
        &page, &QWebEnginePage::certificateError,
        [&](const QWebEngineCertificateError& certificateError) { refused << certificateError.url(); });
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);

    page.load(QUrl(
        QStringLiteral("https://%1:%2/lesson/page.html?remoteHost=cdn.invalid").arg(kFrontEnd).arg(port)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return loaded.count() == 1; }, 60000));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_TRUE(TestSupport::waitFor([&] { return page.title() == "cached script ran"; }));
    EXPECT_TRUE(refused.isEmpty());

    // Same port and path as before. Only the host name differs, so the refusal can come only from
    // the name missing in the certificate.
    page.load(QUrl(QStringLiteral("https://%1:%2/lesson/page.html").arg(kOther).arg(port)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return loaded.count() == 2; }, 60000));
    EXPECT_FALSE(loaded.last().first().toBool());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().host(), kOther);
}

} // namespace
