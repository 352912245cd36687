/*
 * Turns a resource-list item into a download entry and, once its file has arrived, hands that file
 * to the file manager under the path derived from the URL. Every type except "zip" counts as a
 * plain file.
 */
#include "ZQCacheFileModel.h"

#include "cache/ZQFileManager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCacheItem, "tandeo.cache.item")

ZQCacheFileModel::ZQCacheFileModel(const QJsonObject& item, const LocalPath::Domains& domains)
    : m_url(item.value(QLatin1String("url")).toString())
    , m_category(item.value(QLatin1String("type")).toString() == QLatin1String("zip") ? Archive : File)
    , m_group(item.value(QLatin1String("group")).toString())
    , m_subpath(LocalPath::analyzeBy(QUrl(m_url), domains)) {}

QString ZQCacheFileModel::locationRelativePath() const {
    // Only the path counts, without host or query, and escapes are decoded: "/a%20b.mp3?v=2" gives
    // "/a b.mp3".
    const QString path = QUrl(m_url).path(QUrl::FullyDecoded);
    return m_subpath ? LocalPath::joined(*m_subpath, path) : path;
}

void ZQCacheFileModel::loadfinished(ZQFileManager& files, const std::optional<QString>& file,
                                    bool failed) const {
    if (failed || !file)
        return;
    const QString relativePath = locationRelativePath();
    qCInfo(lcCacheItem).noquote()
        << QStringLiteral("[x] loadfinished url = %1, relativePath = %2").arg(m_url, relativePath);
    files.saveFileAt(*file, relativePath, isNeedDecompress());
}
