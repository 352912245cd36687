/*
 * Checks that ZQSettings lets values from a settings file win over its defaults and overrides win
 * over both, and that it reports host roles written without a scheme. Each test writes a temporary
 * file, names it in TANDEO_SETTINGS and has the settings read it. The first test does so on the
 * shared object and must undo it at its end; the second builds a fresh object for each case and
 * leaves the shared one alone.
 */
#include "platform/settings/ZQSettings.h"
#include "TestSupport.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

TEST(Settings, FileOverridesDefaultsAndOverridesWin) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("[hosts]\napiGateway=http://127.0.0.1:1234/\npageHosts=a.example, b.example\n");
    file.close();
    qputenv("TANDEO_SETTINGS", file.fileName().toLocal8Bit());
    ZQSettings::shared().reloadFile();

    // hostBase() gives the value without its closing slash, while value() below returns the same
    // setting exactly as the file has it.
    EXPECT_EQ(ZQSettings::shared().hostBase(ZQSettings::ApiGateway), "http://127.0.0.1:1234");
    // Matches the second entry of pageHosts, although the list has a space after the comma and the
    // URL spells the host with a capital.
    EXPECT_TRUE(ZQSettings::shared().isPlatformHost(QUrl("https://B.example/x")));
    EXPECT_FALSE(ZQSettings::shared().isPlatformHost(QUrl("https://evil.example/")));
    {
        TestSupport::ScopedSettings scoped({{ZQSettings::ApiGateway, "https://override.example"}});
        EXPECT_EQ(ZQSettings::shared().value(ZQSettings::ApiGateway), "https://override.example");
    }
    EXPECT_EQ(ZQSettings::shared().value(ZQSettings::ApiGateway), "http://127.0.0.1:1234/");

    // The shared object outlives this test, so the file's values are dropped here; otherwise later
    // tests in the process would still see them.
    qputenv("TANDEO_SETTINGS", "");
    ZQSettings::shared().reloadFile();
    EXPECT_NE(ZQSettings::shared().value(ZQSettings::ApiGateway), "http://127.0.0.1:1234/");
}

// The program refuses to start when a host role's setting lacks its scheme;
// the check names every such key with its value, whether the value came from
// the settings file or elsewhere.
TEST(Settings, HostRoleWithoutSchemeIsRefused) {
    const struct {
        const char* key;
        const char* value;
        bool refused;
    } cases[] = {
        {ZQSettings::ApiGateway, "api.example.com", true},
        {ZQSettings::ApiGateway, "api.example.com:8443", true}, // not the scheme "api.example.com"
        {ZQSettings::QosCollector, "127.0.0.1:8080/", true},
        {ZQSettings::BrandGateway, "//brand.example.com", true},
        {ZQSettings::EnvService, "env.example.com:8080", true},
        {ZQSettings::ClassroomService, "https://room.example.com/", false},
        {ZQSettings::TencentProbe, "HTTP://tx.example.com:81", false},
        {ZQSettings::ApiGateway, "  https://api.example.com  ", false},
        {ZQSettings::ApiGateway, "", false},                 // not given: its calls fail on their own
        {ZQSettings::PageHosts, "www.example.com", false},   // host names, not a role
        {ZQSettings::LineWebHost, "www.example.com", false}, // host names, not a role
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        const QString key = QString::fromLatin1(c.key);
        // The part of the key before its first slash becomes the section and the rest the name, so
        // hosts/apiGateway is written as [hosts] and apiGateway=.
        file.write(QStringLiteral("[%1]\n%2=%3\n")
                       .arg(key.section('/', 0, 0), key.section('/', 1), QString::fromLatin1(c.value))
                       .toUtf8());
        // Closing flushes the text to disk before the settings open the file by its name; the file
        // itself stays until the end of this round.
        file.close();
        qputenv("TANDEO_SETTINGS", file.fileName().toLocal8Bit());
        const QStringList problems = ZQSettings().hostRoleProblems();
        qputenv("TANDEO_SETTINGS", "");
        if (!c.refused) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
            continue;
        }
        // Exactly one problem, because the roles the file does not mention keep defaults that
        // pass.
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].contains(key)) << problems[0].toStdString();
        EXPECT_TRUE(problems[0].contains(QString::fromLatin1(c.value).trimmed()))
            << problems[0].toStdString();
        EXPECT_TRUE(problems[0].contains("scheme")) << problems[0].toStdString();
    }

    // The build's own defaults start; every bad role is named, not just the first.
    EXPECT_TRUE(ZQSettings().hostRoleProblems().isEmpty());
    ZQSettings settings;
    settings.setOverrides(
        {{ZQSettings::ApiGateway, "api.example.com"}, {ZQSettings::QosCollector, "qos.example"}});
    const QStringList problems = settings.hostRoleProblems();
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems.join('\n').contains(ZQSettings::ApiGateway));
    EXPECT_TRUE(problems.join('\n').contains(ZQSettings::QosCollector));
}
