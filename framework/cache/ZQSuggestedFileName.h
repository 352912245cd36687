#pragma once

#include <QString>

class QNetworkReply;

// The file name a download's response suggests: the "filename" of its
// Content-Disposition, else the last segment of its URL's path, else its
// host, else "unknown". Downloads name their files from it only after
// cutting it to one plain segment.
namespace ZQSuggestedFileName {

QString of(const QNetworkReply& reply);
// The name's last path segment; "unknown" when that is empty, "." or "..".
QString lastSegment(const QString& name);
// The extension of the name's last segment when it is letters and digits
// only; empty otherwise.
QString plainExtension(const QString& name);

} // namespace ZQSuggestedFileName
