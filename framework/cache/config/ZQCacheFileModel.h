#pragma once

#include "cache/ZQLocalPath.h"

#include <QJsonObject>
#include <QString>
#include <atomic>
#include <optional>

class ZQFileManager;

// One file to download into the cache: its URL, whether it is an archive to
// unpack, its group, the local folder of its host and how many of its
// downloads have ended. Two items are the same file when their URLs are the
// same text.
class ZQCacheFileModel {
public:
    enum Category : unsigned { Archive = 1, File = 2 };

    // From a resource-list item ({"url", "type", "group"}) and the domain map.
    ZQCacheFileModel(const QJsonObject& item, const LocalPath::Domains& domains);

    QString url() const { return m_url; }
    QString urlString() const { return m_url; }
    unsigned category() const { return m_category; }
    QString group() const { return m_group; }
    std::optional<QString> subpath() const { return m_subpath; }
    bool isNeedDecompress() const { return m_category == Archive; }
    // The folder joined with the URL's decoded path, or that path alone.
    QString locationRelativePath() const;

    // One more download of the item ended, whatever its outcome.
    void itemLoaded() { ++m_times; }
    qint64 loadTimes() const { return m_times; }

    // Places a downloaded file in the cache: unpacked when it is an archive,
    // moved otherwise. Nothing without a file or with an error.
    void loadfinished(ZQFileManager& files, const std::optional<QString>& file, bool failed) const;

    bool operator==(const ZQCacheFileModel& other) const { return m_url == other.m_url; }

private:
    QString m_url;
    unsigned m_category = File;
    QString m_group;
    std::optional<QString> m_subpath;
    std::atomic<qint64> m_times = 0;
};

inline size_t qHash(const ZQCacheFileModel& item, size_t seed = 0) {
    return qHash(item.url(), seed);
}
