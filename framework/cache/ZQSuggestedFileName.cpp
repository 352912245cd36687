/*
 * Picks a file name out of a network response and cuts names down to one path segment or a bare
 * extension. The name from `of` is the server's own text and may hold slashes, so it needs one of
 * the other two functions before it becomes part of a path.
 */
#include "ZQSuggestedFileName.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

namespace ZQSuggestedFileName {

namespace {

QString fromContentDisposition(const QByteArray& header) {
    static const QRegularExpression extended(QStringLiteral("filename\\*\\s*=\\s*UTF-8''([^;\\s]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral("filename\\s*=\\s*\"((?:[^\"\\\\]|\\\\.)*)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression token(QStringLiteral("filename\\s*=\\s*([^;\\s\"]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(header);
    // The encoded form is tried first, so a header with both filename="e.mp3" and
    // filename*=UTF-8''%C3%A9.mp3 gives "é.mp3".
    QRegularExpressionMatch match = extended.match(text);
    if (match.hasMatch())
        return QUrl::fromPercentEncoding(match.captured(1).toLatin1());
    match = quoted.match(text);
    // Drops the backslash of each escaped character, so a\"b becomes a"b.
    if (match.hasMatch())
        return match.captured(1).replace(QRegularExpression(QStringLiteral("\\\\(.)")),
                                         QStringLiteral("\\1"));
    match = token.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString of(const QNetworkReply& reply) {
    const QString disposition = fromContentDisposition(reply.rawHeader("Content-Disposition"));
    if (!disposition.isEmpty())
        return disposition;
    const QUrl url = reply.url();
    const QString last = url.fileName(QUrl::FullyDecoded);
    if (!last.isEmpty())
        return last;
    return url.host().isEmpty() ? QStringLiteral("unknown") : url.host();
}

QString lastSegment(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Splitting gives at least one part, even for an empty name. "a/b/" ends in an empty part and
    // so becomes "unknown".
    const QString last = name.split(separators).constLast();
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return QStringLiteral("unknown");
    return last;
}

QString plainExtension(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString last = lastSegment(name);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden file's name, not an extension: ".mp3" gives nothing, while
    // "lesson.tar.gz" gives "gz".
    if (dot <= 0)
        return QString();
    const QString extension = last.mid(dot + 1);
    return plain.match(extension).hasMatch() ? extension : QString();
}

} // namespace ZQSuggestedFileName
