#pragma once

#include "cache/audio/ZQAudioFileManager.h"

#include <QHash>
#include <QStringList>

// A courseware audio cache that holds the copies a test puts in it and notes
// the downloads it is asked for.
class FakeAudioCache : public ZQAudioFileManager {
public:
    void downLoadAudioUrl(const QString& url) override { downloads << url; }
    void downLoadArray(const QStringList& urls) override { downloads << urls; }
    std::optional<QString> filePathSearchByAudioUrl(const QString& url) const override {
        return cached.contains(url) ? std::optional<QString>(cached.value(url)) : std::nullopt;
    }
    void clearAllDownLoad() override {}

    QHash<QString, QString> cached; // URL to local path
    QStringList downloads;
};
