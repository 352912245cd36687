#pragma once

#include "ZQAudioFileManager.h"

// An audio cache that keeps nothing: every audio plays from its URL. Each
// download it is asked for is logged, so that a log shows what a lesson would
// have cached.
class ZQNoAudioFileManager : public ZQAudioFileManager {
public:
    void downLoadAudioUrl(const QString& url) override;
    void downLoadArray(const QStringList& urls) override;
    std::optional<QString> filePathSearchByAudioUrl(const QString& url) const override;
    void clearAllDownLoad() override {}
};
