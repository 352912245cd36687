#pragma once

#include <QUrl>

// The addresses the cache's downloads and resource lists may fetch: http and
// https only. Qt's network client would also read file:, data: and qrc:
// addresses, which would copy a local file that a page names into the cache.
namespace ZQCDWebAddress {

inline bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
            scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
}

} // namespace ZQCDWebAddress
