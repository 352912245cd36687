#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The files a resource list names, in its order: every item but a "list" is
// one file; a "list" item's URL names a JSON array of file URLs, each of which
// becomes a file of type "unit" in the item's group. A list that cannot be
// read or parsed adds nothing; elements that are no objects, and files
// without an http or https URL, are left out.
namespace ZQCacheResourceList {

// Reads "list" URLs synchronously: run it off the main thread.
QList<QJsonObject> expand(const QJsonArray& list);

// A list longer than this is no list of this platform's: it is not read.
constexpr qint64 MaxListBytes = 4 * 1024 * 1024;

// The JSON of an http or https URL's body (a 2xx answer of at most
// MaxListBytes), or nothing.
QJsonValue requestContentInJSONURL(const QString& url);

} // namespace ZQCacheResourceList
