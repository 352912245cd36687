// Resource lists expanded against Debian's nginx: only http and https
// addresses are read or become files, and a list too long to be one is not read.
#include "cache/manager/ZQCacheResourceList.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CacheResourceList, ReadsAndKeepsOnlyWebAddresses) {
    ASSERT_TRUE(TestSupport::NginxServer::available());
    QTemporaryDir www;
    TestSupport::NginxServer nginx;
    TestSupport::NginxServer::Options options;
    options.root = www.path();
    QString error;
    ASSERT_TRUE(nginx.start(options, &error)) << error.toStdString();
    const QString local = www.filePath("list.json");
    const QJsonArray units{nginx.url("/u/1.js").toString(), "file://" + local, "data:text/plain,x",
                           "qrc:/tandeo/x.js"};
    TestSupport::writeFile(local, QJsonDocument(units).toJson());
    // Longer than a list may be, though still a JSON array.
    QByteArray tooLong = "[\"" + nginx.url("/u/2.js").toEncoded() + "\"," +
                         QByteArray(ZQCacheResourceList::MaxListBytes, ' ') + "]";
    TestSupport::writeFile(www.filePath("long.json"), tooLong);

    const auto item = [](const char* type, const QString& url) {
        return QJsonObject{{"type", type}, {"url", url}, {"group", "g"}};
    };
    const QList<QJsonObject> files = ZQCacheResourceList::expand(
        {item("list", nginx.url("/list.json").toString()), item("list", "file://" + local),
         item("list", nginx.url("/long.json").toString()), item("file", "file:///etc/hostname"),
         item("file", "data:text/plain,x"), item("zip", "qrc:/tandeo/x.zip"),
         item("file", nginx.url("/u/3.js").toString())});
    QStringList urls;
    for (const QJsonObject& file : files)
        urls << file.value("url").toString();
    EXPECT_EQ(urls, (QStringList{nginx.url("/u/1.js").toString(), nginx.url("/u/3.js").toString()}));
    EXPECT_TRUE(ZQCacheResourceList::requestContentInJSONURL("file://" + local).isNull());
}

} // namespace
