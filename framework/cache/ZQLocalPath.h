#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Where a resource URL lies in the cache: its local sub path is the folder of
// its host in the configuration's domain map, joined with the URL's decoded
// path, or the path alone when no folder lists the host. The sub path is the
// key of everything in the cache: the file's place under the cache data
// folder, the index key and what the local server rebuilds from a request.
namespace LocalPath {

using Domains = QMap<QString, QStringList>;

// The host, or host, ":" and port when the URL names a port.
QString hostString(const QUrl& url);
// The first folder, in the map's order, whose host list holds the URL's host
// string (host names compared without regard to case).
std::optional<QString> analyzeBy(const QUrl& url, const Domains& domains);
// The folder joined with the URL's decoded path, or that path alone.
QString zq_localWebPath(const QUrl& url, const Domains& domains);
// The folder and the path joined with one slash between them.
QString joined(const QString& folder, const QString& path);

// `root` (a clean path, as QDir::cleanPath gives it) + "/" + `relative`,
// cleaned, or nothing when that does not lie inside the root (a ".." that
// climbs out of it, or the root itself).
std::optional<QString> inside(const QString& root, const QString& relative);

} // namespace LocalPath
