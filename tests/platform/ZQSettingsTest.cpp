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

    EXPECT_EQ(ZQSettings::shared().hostBase(ZQSettings::ApiGateway), "http://127.0.0.1:1234");
    EXPECT_TRUE(ZQSettings::shared().isPlatformHost(QUrl("https://B.example/x")));
    EXPECT_FALSE(ZQSettings::shared().isPlatformHost(QUrl("https://evil.example/")));
    {
        TestSupport::ScopedSettings scoped({{ZQSettings::ApiGateway, "https://override.example"}});
        EXPECT_EQ(ZQSettings::shared().value(ZQSettings::ApiGateway), "https://override.example");
    }
    EXPECT_EQ(ZQSettings::shared().value(ZQSettings::ApiGateway), "http://127.0.0.1:1234/");

    qputenv("TANDEO_SETTINGS", "");
    ZQSettings::shared().reloadFile();
    EXPECT_NE(ZQSettings::shared().value(ZQSettings::ApiGateway), "http://127.0.0.1:1234/");
}
