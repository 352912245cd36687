/*
 * Picks what an audio request plays: in local mode a non-empty cached path wins, while a miss
 * starts the download and returns the URL at once, so playback does not wait for it.
 */
#include "ZQAudioPlaySwitch.h"

#include "cache/audio/ZQAudioFileManager.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/threading/ZQThreadCheck.h"

ZQAudioPlaySwitch& ZQAudioPlaySwitch::shareInstance() {
    return ZQSharedObject<ZQAudioPlaySwitch>::get();
}

QString ZQAudioPlaySwitch::playableAudio(const QString& url, ZQAudioFileManager& cache) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!isPlayLocationFile())
        return url;
    if (const std::optional<QString> path = cache.filePathSearchByAudioUrl(url); path && !path->isEmpty())
        return *path;
    cache.downLoadAudioUrl(url);
    return url;
}
