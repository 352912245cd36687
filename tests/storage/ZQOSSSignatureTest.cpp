/*
 * Checks the signing helpers in two ways: against the openssl and base64 programs run through a
 * shell, and against expected strings and URLs written out here. The tool-based tests pass the
 * same bytes to the helper and to the pipeline and compare the base64 text of both. They are
 * skipped when either program is missing, while the layout, date and URL tests need nothing
 * installed. The date test also changes the process-wide default locale and has to set it again
 * before it ends.
 */
#include "storage/ZQOSSSignature.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// What the openssl and base64 tools make of the input piped through the command.
QByteArray throughTools(const QString& command, const QByteArray& input) {
    QProcess shell;
    // The commands contain a pipe, so a shell has to interpret them; QProcess itself would pass
    // "|" on as an argument.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    shell.write(input);
    // Closing the channel gives the tool its end of input. Without it openssl would go on waiting
    // for more bytes until the ten seconds run out.
    shell.closeWriteChannel();
    // The text returned on failure holds a colon and a space, which base64 never contains, so the
    // caller's comparison fails and shows the tool's own error.
    if (!shell.waitForFinished(10000) || shell.exitCode() != 0)
        return "failed: " + shell.readAllStandardError();
    // base64 ends its output with a newline that the helpers' results do not have.
    return shell.readAllStandardOutput().trimmed();
}

bool haveTools() {
    return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("base64")).isEmpty();
}

} // namespace

// The signature against the openssl command-line tool, for strings to sign as
// the client builds them: with and without a content digest, with "x-oss-"
// headers, with a key of spaces, colons and non-ASCII letters.
TEST(OSSSignature, MatchesOpensslHmacSha1) {
    if (!haveTools())
        GTEST_SKIP() << "openssl or base64 is not installed: the signature is not checked against them";
    const struct {
        const char* name;
        QByteArray secret;
        QByteArray toSign;
    } cases[] = {
        {"put of a log", "q8Yv1mT2zN0pR7sW3xK5bL9cD4fH6j",
         ZQOSSSignature::stringToSign("PUT", "1B2M2Y8AsgTpgAmY7PhCfg==", "application/octet-stream",
                                      "Fri, 01 May 2020 10:30:00 GMT", {},
                                      ZQOSSSignature::canonicalizedResource(
                                          "tandeo-log", "MacAgoraLog/c42/1234-2020-05-01 18:30:00.txt"))},
        {"no digest, no type", "abcdefghijklmnopqrstuvwxyz0123",
         ZQOSSSignature::stringToSign("PUT", "", "", "Thu, 17 Nov 2005 18:49:58 GMT", {},
                                      ZQOSSSignature::canonicalizedResource("b", "k"))},
        {"oss headers", "S3cr3tS3cr3tS3cr3tS3cr3tS3cr3t",
         ZQOSSSignature::stringToSign(
             "PUT", "ODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM=", "text/html",
             "Thu, 17 Nov 2005 18:49:58 GMT",
             {{"X-OSS-Meta-Author", "foo@example.com"}, {"x-oss-magic", "abracadabra"}},
             "/oss-example/nelson")},
        {"non-ASCII key", "0123456789abcdefghij0123456789",
         ZQOSSSignature::stringToSign("PUT", "", "application/zip", "Sat, 29 Feb 2020 23:59:59 GMT", {},
                                      ZQOSSSignature::canonicalizedResource(
                                          "tandeo-log", QString::fromUtf8("TandeoCrash/日志 ü/1.zip")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The secret becomes part of the shell text between single quotes, so a secret in the
        // table must not contain a quote itself. The string to sign goes through standard input
        // instead, where its newlines and UTF-8 bytes arrive unchanged. With -binary, openssl
        // hands on the raw 20 bytes of the HMAC rather than hex digits, which makes 28 base64
        // characters.
        const QByteArray expected =
            throughTools(QStringLiteral("openssl dgst -sha1 -hmac '%1' -binary | base64")
                             .arg(QString::fromLatin1(c.secret)),
                         c.toSign);
        EXPECT_EQ(ZQOSSSignature::signature(c.secret, c.toSign), expected);
    }
}

TEST(OSSSignature, ContentMd5MatchesOpenssl) {
    if (!haveTools())
        GTEST_SKIP() << "openssl or base64 is not installed: the digest is not checked against them";
    // An empty body, a short one, and one of 100000 bytes that spans many of MD5's 64-byte blocks.
    for (const QByteArray& body : {QByteArray(), QByteArray("log line\n"), QByteArray(100000, '\x7f')}) {
        // contentMd5 takes the raw 16-byte digest, not the body, so the body is hashed here first.
        EXPECT_EQ(ZQOSSSignature::contentMd5(QCryptographicHash::hash(body, QCryptographicHash::Md5)),
                  throughTools(QStringLiteral("openssl dgst -md5 -binary | base64"), body));
    }
}

// The pieces in the service's order, the "x-oss-" headers lower-cased and
// sorted, empty pieces keeping their line.
TEST(OSSSignature, StringToSignLayout) {
    EXPECT_EQ(ZQOSSSignature::stringToSign("PUT", "md5==", "application/zip", "DATE", {}, "/b/k"),
              QByteArray("PUT\nmd5==\napplication/zip\nDATE\n/b/k"));
    // The two empty pieces leave three newlines in a row between PUT and DATE. The headers are
    // given with Z before a and come out as a, then z, and the value " 1 " loses its spaces.
    EXPECT_EQ(
        ZQOSSSignature::stringToSign("PUT", "", "", "DATE", {{"X-Oss-Z", " 1 "}, {"x-oss-a", "2"}}, "/b/k"),
        QByteArray("PUT\n\n\nDATE\nx-oss-a:2\nx-oss-z:1\n/b/k"));
    // The resource that is signed keeps the key as it is, with space, colon and question mark,
    // whereas objectUrl percent-encodes them.
    EXPECT_EQ(ZQOSSSignature::canonicalizedResource("tandeo-log", QStringLiteral("a b/c:d?e")),
              QByteArray("/tandeo-log/a b/c:d?e"));
    EXPECT_EQ(ZQOSSSignature::authorization("ID", "SIG="), QByteArray("OSS ID:SIG="));
}

// RFC 1123 in GMT, in English whatever the default locale and the time's zone.
TEST(OSSSignature, DateIsRfc1123Gmt) {
    // Under a German default, a date formatted with the default locale would say "Mai" instead of
    // "May" and fail the checks below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime utc(QDate(2020, 5, 1), QTime(10, 30, 0), QTimeZone::utc());
    EXPECT_EQ(ZQOSSSignature::httpDate(utc), QByteArray("Fri, 01 May 2020 10:30:00 GMT"));
    // The same instant in a zone 28800 seconds east reads 18:30 there, and must be turned back to
    // 10:30 before it is written.
    EXPECT_EQ(ZQOSSSignature::httpDate(utc.toTimeZone(QTimeZone(8 * 3600))),
              QByteArray("Fri, 01 May 2020 10:30:00 GMT"));
    // Day, hour, minute and second below ten keep their leading zero.
    EXPECT_EQ(ZQOSSSignature::httpDate(QDateTime(QDate(2021, 1, 3), QTime(4, 5, 6), QTimeZone::utc())),
              QByteArray("Sun, 03 Jan 2021 04:05:06 GMT"));
    // The default locale belongs to the whole process, so German would otherwise carry over into
    // later tests. EXPECT_EQ does not leave the test, so this line runs even after a mismatch.
    QLocale::setDefault(QLocale::c());
}

// The bucket before the host name on a named endpoint, in the path on an IP
// address or localhost; the key percent-encoded except for unreserved
// characters and "/".
TEST(OSSSignature, ObjectUrl) {
    const struct {
        const char* endpoint;
        const char* key;
        const char* url;
    } cases[] = {
        {"https://oss-cn-beijing.aliyuncs.com", "MacAgoraLog/c42/1234-2020-05-01 18:30:00.txt",
         "https://tandeo-log.oss-cn-beijing.aliyuncs.com/MacAgoraLog/c42/1234-2020-05-01%2018%3A30%3A00.txt"},
        {"http://127.0.0.1:9000", "TandeoCrash/2020-05-01/42/10:00:00_crash.zip",
         "http://127.0.0.1:9000/tandeo-log/TandeoCrash/2020-05-01/42/10%3A00%3A00_crash.zip"},
        {"http://localhost:8080/", "a+b=c&d?e#f%g~h",
         "http://localhost:8080/tandeo-log/a%2Bb%3Dc%26d%3Fe%23f%25g~h"},
        {"http://[::1]:81", "x", "http://[::1]:81/tandeo-log/x"},
        {"https://oss.example", "日志.txt", "https://tandeo-log.oss.example/%E6%97%A5%E5%BF%97.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QUrl url = ZQOSSSignature::objectUrl(QUrl(c.endpoint), "tandeo-log", QString::fromUtf8(c.key));
        // Compared in encoded form, so that each escape counts: the "%" in the key
        // "a+b=c&d?e#f%g~h" must appear as "%25", and the slash ending that endpoint must not be
        // doubled before the bucket.
        EXPECT_EQ(url.toEncoded(), QByteArray(c.url));
    }
}
