#include "ZQLocalPath.h"

#include <QDir>

namespace LocalPath {

QString hostString(const QUrl& url) {
    const int port = url.port();
    return port >= 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(port) : url.host();
}

std::optional<QString> analyzeBy(const QUrl& url, const Domains& domains) {
    const QString host = hostString(url);
    if (host.isEmpty())
        return std::nullopt;
    for (auto it = domains.begin(); it != domains.end(); ++it) {
        if (it.value().contains(host, Qt::CaseInsensitive))
            return it.key();
    }
    return std::nullopt;
}

QString joined(const QString& folder, const QString& path) {
    if (folder.isEmpty())
        return path;
    if (path.isEmpty())
        return folder;
    const bool folderSlash = folder.endsWith(QLatin1Char('/'));
    const bool pathSlash = path.startsWith(QLatin1Char('/'));
    if (folderSlash && pathSlash)
        return folder + path.mid(1);
    if (folderSlash || pathSlash)
        return folder + path;
    return folder + QLatin1Char('/') + path;
}

QString zq_localWebPath(const QUrl& url, const Domains& domains) {
    const QString path = url.path(QUrl::FullyDecoded);
    const std::optional<QString> folder = analyzeBy(url, domains);
    return folder ? joined(*folder, path) : path;
}

namespace {
// Whether joining the path to a clean root gives a clean path already: no
// empty, "." or ".." part.
bool isPlainRelative(const QString& path) {
    qsizetype start = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    if (start >= path.size())
        return false;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        const QStringView part = QStringView(path).mid(start, end - start);
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

std::optional<QString> inside(const QString& root, const QString& relative) {
    if (root.isEmpty() || relative.isEmpty() || relative.contains(QChar(0)))
        return std::nullopt;
    // The common case, asked at every request of the local server, needs no cleaning.
    if (isPlainRelative(relative))
        return relative.startsWith(QLatin1Char('/')) ? root + relative : root + QLatin1Char('/') + relative;
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // Every ".." that cleaning resolved stayed inside; one that climbs above
    // the root leaves a path that no longer starts with it.
    if (!full.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    return full;
}

} // namespace LocalPath
