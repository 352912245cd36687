/*
 * Runs the engine's sound in steps of one audio frame. audioTick works out from a running clock
 * how many steps are due, and audioFrame does one: it gathers the microphone, mixing, effects,
 * tests and remote sound, writes the mix to the speaker and hands the own part to the transport.
 * audioArrived fills a queue per remote user, which mixRemotes empties step by step. The peaks met
 * on the way are kept until indicationTick reports and clears them. The clip operations change the
 * members that audioFrame reads, without a lock, so they assert that they run on the engine's
 * thread.
 */
#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcAudioClip.h"
#include "ZQRtcLocalHub.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQWorkerThread.h"

namespace {

constexpr int kAudioTickMs = ZQRtc::AudioFrameMs;
constexpr int kSamplesPerTick = ZQRtc::AudioFrameSamples;
constexpr qint64 kMostFramesMadeUp = 10;

// The loudest sample as a level from 0 to 255.
int soundLevelOf(const QVector<qint16>& samples) {
    // Widened to int first, because -32768 has no positive counterpart in 16 bits. A peak of 16384
    // gives level 127, and a peak up to 128 gives 0, which indicationTick takes as not heard.
    int peak = 0;
    for (const qint16 s : samples)
        peak = qMax(peak, qAbs(int(s)));
    return qMin(255, peak * 255 / 32767);
}

// Adds in int and clamps, so 30000 + 10000 becomes 32767 instead of wrapping round. The length of
// `into` stays: surplus samples are dropped, and a short or empty block leaves the rest as it was.
void mixInto(QVector<qint16>& into, const QVector<qint16>& samples) {
    for (qsizetype i = 0; i < into.size() && i < samples.size(); ++i)
        into[i] = qint16(qBound(-32768, int(into[i]) + int(samples[i]), 32767));
}

void scale(QVector<qint16>& samples, int percent) {
    if (percent == 100)
        return;
    for (qint16& s : samples)
        s = qint16(qBound(-32768, int(s) * percent / 100, 32767));
}

} // namespace

void ZQRtcLocalEngine::Core::audioTick() {
    // The sound cards and the others go on at their own pace however busy
    // this thread is: a tick that came too late to be taken is made up now,
    // else the microphone's sound would pile up and the speaker's run late.
    // After a long stall the engine starts again from now.
    const qint64 due = m_audioClock.elapsed() / kAudioTickMs;
    // With 100 frames done and 108 due, the loop below makes up all eight. With 150 due the gap is
    // over the limit, the count jumps to 149 and a single frame is done.
    if (due - m_audioFrames > kMostFramesMadeUp)
        m_audioFrames = due - 1;
    // The timer is checked before each frame because audioFrame can call update() when sound is no
    // longer wanted; a timer stopped there ends the catching up too.
    while (m_audioFrames < due && m_audioTimer.isActive()) {
        ++m_audioFrames;
        audioFrame();
    }
}

void ZQRtcLocalEngine::Core::audioFrame() {
    // Without a microphone the frame is silence of full length, so mixing and effects can still be
    // added to it and sent.
    QVector<qint16> recorded =
        m_microphone ? m_microphone->read(kSamplesPerTick) : QVector<qint16>(kSamplesPerTick, 0);
    if (m_recordingVolume != 100) {
        for (qint16& s : recorded)
            s = qint16(qBound(-32768, int(s) * m_recordingVolume / 100, 32767));
    }
    // What the others get besides the voice: published mixing and effects.
    QVector<qint16> published(kSamplesPerTick, 0);
    bool replaced = false;
    QVector<qint16> played(kSamplesPerTick, 0);

    if (m_mixing) {
        const QVector<qint16> mixed = m_mixing->read(kSamplesPerTick, m_mixingVolume / 100.0);
        mixInto(played, mixed);
        if (!m_mixingLoopback) {
            mixInto(published, mixed);
            // Set only for published mixing: with loopback the others do not hear the file, so
            // they keep getting the microphone even if replace was asked for.
            replaced = m_mixingReplace;
        }
        if (m_mixing->isFinished())
            stopMixing();
    }
    // erase() returns the next entry, so the iterator is stepped by hand only when the effect goes
    // on.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        const QVector<qint16> effect = it->clip->read(kSamplesPerTick, it->gain);
        mixInto(played, effect);
        if (it->publish)
            mixInto(published, effect);
        if (it->clip->isFinished()) {
            delete it->clip;
            it = m_effects.erase(it);
        } else {
            ++it;
        }
    }
    // The playback test goes into `played` alone and is never sent to the channel.
    if (m_playbackTest)
        mixInto(played, m_playbackTest->read(kSamplesPerTick));
    mixRemotes(played);
    if (m_echo == Echo::Recording) {
        m_echoSamples += recorded;
        // Length in milliseconds from the sample count. Playback begins with the next frame, since
        // this one has already taken the recording branch.
        if (m_echoSamples.size() * 1000 / ZQRtcAudioClip::SampleRate >= m_options.echoRecordMs)
            m_echo = Echo::Playing;
    } else if (m_echo == Echo::Playing) {
        // The last piece may be shorter than a frame; mixInto then leaves the remainder of the
        // frame untouched.
        mixInto(played, m_echoSamples.mid(m_echoPlayed, kSamplesPerTick));
        m_echoPlayed += kSamplesPerTick;
        if (m_echoPlayed >= m_echoSamples.size())
            stopEchoTest();
    }
    if (m_speaker)
        m_speaker->write(played);

    QVector<qint16> sent = recorded;
    if (replaced)
        sent = published;
    else
        mixInto(sent, published);

    // Measured before the conditions for sending, so the volume reports show the own sound while
    // muted or outside a channel as well.
    const int level = soundLevelOf(sent);
    m_windowLevel = qMax(m_windowLevel, level);
    // Nothing is sent before the channel has confirmed the join or while the link is cut. The byte
    // count takes two bytes for each 16-bit sample.
    if (m_confirmed && m_linkUp && m_audioEnabled && !m_audioMuted) {
        m_txBytes += quint64(sent.size()) * 2;
        m_transport->publishAudio({sent, ZQRtcLocalHub::nowMs(), 0});
    }
    // A clip or the echo test may have ended in this frame. The stop operations for mixing and
    // effects do not call update() themselves, so the end is noticed here.
    if (!audioWanted())
        update();
}

void ZQRtcLocalEngine::Core::audioArrived(quint64 uid, const ZQRtc::AudioFrame& frame) {
    auto found = m_remotes.find(uid);
    if (!m_joined || !m_linkUp || found == m_remotes.end() || !found->present)
        return;
    // Counted before the mute check: sound that still arrives from a user muted here has used the
    // link and belongs in the statistics.
    m_rxBytes += quint64(frame.encodedBytes);
    found->bytes += frame.encodedBytes;
    ++found->audioPackets;
    // A negative time means the sending time is not known; such frames are left out of the mean
    // delay.
    if (frame.sentAtMs >= 0) {
        found->delaySum += ZQRtcLocalHub::nowMs() - frame.sentAtMs;
        ++found->delayCount;
    }
    if (found->audioMutedByMe)
        return;
    found->sound.push(frame.samples);
}

void ZQRtcLocalEngine::Core::mixRemotes(QVector<qint16>& played) {
    if (!m_joined)
        return;
    for (Remote& remote : m_remotes) {
        QVector<qint16> samples = remote.sound.take();
        if (samples.isEmpty())
            continue;
        // Brings the block to one frame, padded with silence or cut.
        samples.resize(kSamplesPerTick);
        scale(samples, m_playbackVolume);
        // Taken after the volume is applied, so at playback volume 0 the remote users drop out of
        // the volume reports.
        remote.windowLevel = qMax(remote.windowLevel, soundLevelOf(samples));
        mixInto(played, samples);
    }
}

int ZQRtcLocalEngine::Core::enableVolumeIndication(int intervalMs, int smooth) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // An interval of 3 ms becomes 10 ms; zero or less switches the reports off. The history is
    // cleared so that levels from the former setting do not enter the new mean.
    m_indicationMs = intervalMs > 0 ? qMax(10, intervalMs) : 0;
    m_smooth = qBound(1, smooth, 10);
    m_levelHistory.clear();
    update();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::indicationTick() {
    m_levelHistory.push_back(m_windowLevel);
    // With m_smooth 3, the levels 30, 60, 90 give 60; a following 120 pushes out the 30 and gives
    // 90. At least one level remains, so the division below is never by zero.
    while (int(m_levelHistory.size()) > m_smooth)
        m_levelHistory.pop_front();
    int sum = 0;
    for (const int level : m_levelHistory)
        sum += level;
    const int own = sum / int(m_levelHistory.size());
    m_windowLevel = 0;

    QList<ZQRtc::Speaker> speakers{{0, own}};
    // The total is the loudest single level, not a sum, and so stays within 0 to 255.
    int total = own;
    if (m_joined) {
        for (auto it = m_remotes.begin(); it != m_remotes.end(); ++it) {
            if (it->present && it->windowLevel > 0) {
                speakers.append({it.key(), it->windowLevel});
                total = qMax(total, it->windowLevel);
            }
            it->windowLevel = 0;
        }
    }
    report([&](Observer& o) { o.onAudioVolumes(speakers, total); });
}

int ZQRtcLocalEngine::Core::setRecordingVolume(int volume) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // The upper bound also keeps the product in audioFrame small: 32768 * 400 fits easily in an
    // int.
    if (volume < 0 || volume > 400)
        return ZQRtc::InvalidArgument;
    m_recordingVolume = volume;
    return ZQRtc::Ok;
}

// The clip is a child of the engine core. Its failure handler finds the clip's role by comparing
// pointers, so a late failure of a clip already replaced gives a warning but stops nothing else.
ZQRtcAudioClip* ZQRtcLocalEngine::Core::makeClip(const QString& file, int plays) {
    auto* clip = new ZQRtcAudioClip(file, plays, this);
    connect(clip, &ZQRtcAudioClip::failed, this, [this, clip, file](const QString& reason) {
        log(QStringLiteral("cannot play %1: %2").arg(file, reason));
        report([](Observer& o) { o.onWarning(ZQRtc::AudioFileOpenFailed); });
        if (clip == m_mixing)
            stopMixing();
        if (clip == m_playbackTest)
            stopPlaybackTest();
        for (auto it = m_effects.begin(); it != m_effects.end(); ++it) {
            if (it->clip == clip) {
                stopEffect(it.key());
                // stopEffect has erased the entry the iterator points to, so the loop must not go
                // on.
                break;
            }
        }
    });
    // A failure while starting is handled once this operation has returned.
    ZQWorkerThread::postTo(clip, [clip] { clip->start(); });
    return clip;
}

int ZQRtcLocalEngine::Core::startMixing(const QString& file, bool loopback, bool replace, int cycles) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (file.isEmpty())
        return ZQRtc::InvalidArgument;
    // Only one file is mixed at a time. An empty file name is refused before this, and leaves the
    // running file alone.
    stopMixing();
    m_mixing = makeClip(file, cycles);
    m_mixingLoopback = loopback;
    m_mixingReplace = replace;
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setMixingPosition(int positionMs) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (!m_mixing)
        return ZQRtc::NotReady;
    if (positionMs < 0)
        return ZQRtc::InvalidArgument;
    m_mixing->setPositionMs(positionMs);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::mixingPosition() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    return m_mixing ? int(m_mixing->positionMs()) : ZQRtc::NotReady;
}

int ZQRtcLocalEngine::Core::mixingDuration() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    return m_mixing ? int(m_mixing->durationMs()) : ZQRtc::NotReady;
}

int ZQRtcLocalEngine::Core::setMixingPaused(bool paused) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (!m_mixing)
        return ZQRtc::NotReady;
    m_mixing->setPaused(paused);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setMixingVolume(int volume) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (volume < 0 || volume > 400)
        return ZQRtc::InvalidArgument;
    m_mixingVolume = volume;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopMixing() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (!m_mixing)
        return ZQRtc::Ok;
    // Deleted later, because this can be reached from the clip's own failed signal. Clearing the
    // pointer at once keeps audioFrame from reading the clip again.
    m_mixing->deleteLater();
    m_mixing = nullptr;
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::playEffect(int soundId, const QString& file, int loops, double gain,
                                       bool publish) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (file.isEmpty() || gain < 0)
        return ZQRtc::InvalidArgument;
    // An effect still playing under this id is ended first; insert() would overwrite its entry and
    // lose the pointer to its clip.
    stopEffect(soundId);
    // The clip counts plays, not repeats: loops 0 gives 1 play, 2 gives 3, and any negative number
    // gives -1. A gain of 50 percent becomes 0.5.
    m_effects.insert(soundId, Effect{makeClip(file, loops < 0 ? -1 : loops + 1), gain / 100.0, publish});
    update();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopEffect(int soundId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    const auto found = m_effects.find(soundId);
    if (found == m_effects.end())
        return ZQRtc::Ok;
    found->clip->deleteLater();
    m_effects.erase(found);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::stopAllEffects() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // clear() drops the entries but not the clips they point to, so these are handed over for
    // deletion first.
    for (const Effect& effect : std::as_const(m_effects))
        effect.clip->deleteLater();
    m_effects.clear();
    return ZQRtc::Ok;
}
