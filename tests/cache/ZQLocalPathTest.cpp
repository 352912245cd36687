// Where a URL lies in the cache: the folder of its host string (with its
// port when it names one), then the decoded path; and which relative paths
// stay inside the cache.
#include "cache/ZQLocalPath.h"
#include "TestSupport.h"
#include "ui/ZQStringHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalPath, FindsTheFolderOfTheHostString) {
    const LocalPath::Domains domains{{"ppt", {"cdn.x", "CDN.Upper"}}, {"tls", {"cdn.x:8443"}}};
    const struct {
        const char* url;
        const char* host;
        const char* subPath;
    } cases[] = {
        {"https://cdn.x/p/a.css?v=1", "cdn.x", "ppt/p/a.css"},
        // A port counts: the same host with it matches only the entry that names it.
        {"https://cdn.x:8443/p/a.css", "cdn.x:8443", "tls/p/a.css"},
        {"https://cdn.x:9000/p/a.css", "cdn.x:9000", "/p/a.css"},
        {"https://cdn.upper/b.png", "cdn.upper", "ppt/b.png"},
        // Another host has its bare path, which two hosts then share.
        {"https://other.y/p/a.css", "other.y", "/p/a.css"},
        // Escapes are decoded.
        {"https://cdn.x/a%20b.png", "cdn.x", "ppt/a b.png"},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(LocalPath::hostString(url), c.host) << c.url;
        EXPECT_EQ(LocalPath::zq_localWebPath(url, domains), c.subPath) << c.url;
    }
    EXPECT_EQ(LocalPath::zq_localWebPath(QUrl("https://cdn.x/p/a.css"), {}), "/p/a.css");
}

TEST(LocalPath, KeysIgnoreASchemePrefix) {
    EXPECT_EQ(MD5::md5("https://ppt/p/a.css"), MD5::md5("ppt/p/a.css"));
    EXPECT_NE(MD5::md5("ppt/p/a.css"), MD5::md5("/p/a.css"));
}

TEST(LocalPath, KeepsRelativePathsInsideTheRoot) {
    const struct {
        const char* relative;
        const char* inside; // null: refused
    } cases[] = {
        {"ppt/p/a.css", "/root/ppt/p/a.css"},
        {"/p/a.css", "/root/p/a.css"},
        {"ppt/../p/a.css", "/root/p/a.css"},
        {"../etc/passwd", nullptr},
        {"/x/../../etc/passwd", nullptr},
        {"ppt/../..", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> found = LocalPath::inside("/root", QString::fromLatin1(c.relative));
        const std::optional<QString> expected =
            c.inside ? std::optional<QString>(QString::fromLatin1(c.inside)) : std::nullopt;
        EXPECT_EQ(found, expected) << c.relative;
    }
    // A decoded "%2e%2e" is a ".." like any other.
    const QString decoded = LocalPath::zq_localWebPath(QUrl("https://cdn.x/%2e%2e/%2e%2e/etc/passwd"), {});
    EXPECT_FALSE(LocalPath::inside("/root/ZQWebCache", decoded)) << decoded.toStdString();
}

} // namespace
