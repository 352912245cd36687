/*
 * Guards the classroom's shared state with one lock, taken once in each public method that touches
 * that state; the helpers ending in Locked expect it to be held already. Engine threads append
 * samples, and gatherLiveKitInfo turns them into key and value pairs and empties the stores, so
 * each summary covers only what came since the last emptying. The teacher's totals run beside the
 * stores and are cleared by a reset instead. The kept media session is swapped out under the lock
 * and destroyed after it is released.
 */
#include "ZQClassroomContext.h"

#include "network/device/ZQDeviceInfo.h"

#include <QMutexLocker>
#include <algorithm>

ZQClassroomContext::Machine ZQClassroomContext::Machine::system() {
    return Machine{[] { return ZQDeviceInfo::networkType(); }, [] { return ZQDeviceInfo::machineModel(); }};
}

ZQClassroomContext::ZQClassroomContext(std::unique_ptr<ZQAudioFileManager> audioManager, Machine machine)
    : m_audioManager(std::move(audioManager))
    , m_machine(std::move(machine)) {
    // Checked in debug builds only; the audio methods dereference the pointer without a test, so
    // the caller has to pass a real manager.
    Q_ASSERT(m_audioManager);
}

QPointer<QObject> ZQClassroomContext::mathController() const {
    QMutexLocker locker(&m_lock);
    return m_mathController;
}

void ZQClassroomContext::setMathController(QObject* controller) {
    QMutexLocker locker(&m_lock);
    m_mathController = controller;
}

QString ZQClassroomContext::classroomId() const {
    QMutexLocker locker(&m_lock);
    return m_classroomId;
}

void ZQClassroomContext::setClassroomId(const QString& classroomId) {
    QMutexLocker locker(&m_lock);
    // A null id means that none was set yet. Qt compares null and empty strings as equal, so
    // without the isNull test a first id that is empty would not reset. Setting "A", "A", "B"
    // resets at the first and third call, and leaves the entry counts at 2 for "A" and 1 for "B".
    if (m_classroomId.isNull() || m_classroomId != classroomId)
        resetLocked();
    m_classroomId = classroomId;
    ++m_roomEnterInfo[classroomId];
    cleanLocked();
}

bool ZQClassroomContext::hasShowExitAlert() const {
    QMutexLocker locker(&m_lock);
    return m_hasShowExitAlert;
}

void ZQClassroomContext::setHasShowExitAlert(bool shown) {
    QMutexLocker locker(&m_lock);
    m_hasShowExitAlert = shown;
}

QString ZQClassroomContext::channelId() const {
    QMutexLocker locker(&m_lock);
    return m_channelId;
}

void ZQClassroomContext::setChannelId(const QString& channelId) {
    QMutexLocker locker(&m_lock);
    m_channelId = channelId;
}

QString ZQClassroomContext::sdkVersion() const {
    QMutexLocker locker(&m_lock);
    return m_sdkVersion;
}

void ZQClassroomContext::setSdkVersion(const QString& sdkVersion) {
    QMutexLocker locker(&m_lock);
    m_sdkVersion = sdkVersion;
}

quint64 ZQClassroomContext::teacherId() const {
    QMutexLocker locker(&m_lock);
    return m_teacherId;
}

void ZQClassroomContext::setTeacherId(quint64 teacherId) {
    QMutexLocker locker(&m_lock);
    m_teacherId = teacherId;
}

double ZQClassroomContext::globalScreenRadio() const {
    QMutexLocker locker(&m_lock);
    return m_globalScreenRadio;
}

void ZQClassroomContext::setGlobalScreenRadio(double ratio) {
    QMutexLocker locker(&m_lock);
    m_globalScreenRadio = ratio;
}

bool ZQClassroomContext::localLasMics() const {
    QMutexLocker locker(&m_lock);
    return m_localLasMics;
}

void ZQClassroomContext::setLocalLasMics(bool obtained) {
    QMutexLocker locker(&m_lock);
    m_localLasMics = obtained;
}

// Adds to the same counter as setClassroomId but leaves the current id and the stores alone:
// setClassroomId("A") followed by enterRoom("A") counts two entries.
void ZQClassroomContext::enterRoom(const QString& classroomId) {
    QMutexLocker locker(&m_lock);
    ++m_roomEnterInfo[classroomId];
}

void ZQClassroomContext::reset() {
    QMutexLocker locker(&m_lock);
    resetLocked();
}

// The caller holds m_lock, which is not recursive, so locking here would deadlock. The totals and
// their count are cleared together to keep the averages consistent. The exit alert flag, the
// screen ratio, the microphone flag and the kept room stay as they are.
void ZQClassroomContext::resetLocked() {
    m_channelId.clear();
    m_sdkVersion.clear();
    m_teacherId = 0;
    m_frameRateTotal = 0;
    m_bitrateTotal = 0;
    m_frameCount = 0;
}

void ZQClassroomContext::saveSessionWithEvent(const ZQJSEnterRoomEvent& event,
                                              std::shared_ptr<ZQReusableRoom> roomFacade) {
    std::shared_ptr<ZQReusableRoom> replaced;
    {
        QMutexLocker locker(&m_lock);
        m_lastRoomEvent = event;
        // The page's reply belongs to the one call that brought the event.
        m_lastRoomEvent->handler = nullptr;
        // Saving the room already held must not destroy it, hence the comparison. A null room
        // differs from a held one and so releases it.
        if (roomFacade != m_roomFacade)
            replaced = std::exchange(m_roomFacade, std::move(roomFacade));
    }
    // Outside the lock: a room that leaves may call back into the context.
    if (replaced)
        replaced->destroyRoom({});
}

std::shared_ptr<ZQReusableRoom> ZQClassroomContext::tryReusableSession(const ZQJSEnterRoomEvent& event) {
    std::shared_ptr<ZQReusableRoom> dropped;
    {
        QMutexLocker locker(&m_lock);
        // On a match the context goes on holding the room it returns. The result can still be
        // null, because resetRoomFacade drops the room but keeps the last event. A mismatch keeps
        // that event too.
        if (m_lastRoomEvent && m_lastRoomEvent->compare(event))
            return m_roomFacade;
        dropped = std::exchange(m_roomFacade, nullptr);
    }
    if (dropped)
        dropped->destroyRoom({});
    return nullptr;
}

void ZQClassroomContext::resetRoomFacade() {
    std::shared_ptr<ZQReusableRoom> dropped;
    {
        QMutexLocker locker(&m_lock);
        // Taking the pointer out under the lock means that of two simultaneous callers only one
        // gets the room and destroys it.
        dropped = std::exchange(m_roomFacade, nullptr);
    }
    if (dropped)
        dropped->destroyRoom({});
}

void ZQClassroomContext::recordRemoteVideoStats(quint64 userId, const ZQRemoteVideoSample& sample) {
    QMutexLocker locker(&m_lock);
    m_videoStats[userId].append(sample);
    // Shares the sampler with recordFrAndBrForTeacher, so calls by either way advance the same
    // count.
    if (userId == m_teacherId)
        recordTeacherLocked(qint64(sample.receivedFrameRate), qint64(sample.receivedBitrate));
}

void ZQClassroomContext::recordFrAndBrForTeacher(qint64 frameRate, qint64 bitrate) {
    QMutexLocker locker(&m_lock);
    recordTeacherLocked(frameRate, bitrate);
}

void ZQClassroomContext::recordTeacherLocked(qint64 frameRate, qint64 bitrate) {
    // The counter goes from 0 to 4 over four skipped calls; the fifth finds 4, is added and sets
    // it back to 0. Frame rates 10, 20, 30, 40, 50 add only 50 to the total. The caller holds the
    // lock.
    if (m_teacherSampleCalls <= 3) {
        ++m_teacherSampleCalls;
        return;
    }
    m_frameRateTotal += frameRate;
    m_bitrateTotal += bitrate;
    ++m_frameCount;
    m_teacherSampleCalls = 0;
}

qint64 ZQClassroomContext::teacherFps() const {
    QMutexLocker locker(&m_lock);
    // Whole-number division cuts the fraction: 25 and 30 give 55 / 2 = 27. With nothing kept, the
    // divisor 1 makes the result 0.
    return m_frameRateTotal / std::max<qint64>(m_frameCount, 1);
}

qint64 ZQClassroomContext::teacherBps() const {
    QMutexLocker locker(&m_lock);
    return m_bitrateTotal / std::max<qint64>(m_frameCount, 1);
}

void ZQClassroomContext::storeFrameInfo(bool good) {
    QMutexLocker locker(&m_lock);
    m_frameQuality.append(good);
}

void ZQClassroomContext::storeBitInfo(bool good) {
    QMutexLocker locker(&m_lock);
    m_bitQuality.append(good);
}

void ZQClassroomContext::storeRxInfo(bool good) {
    QMutexLocker locker(&m_lock);
    m_receiveQuality.append(good);
}

void ZQClassroomContext::storeTxInfo(bool good) {
    QMutexLocker locker(&m_lock);
    m_topQuality.append(good);
}

void ZQClassroomContext::storeInteruptInfo(double seconds) {
    QMutexLocker locker(&m_lock);
    m_interuptInfo.append(seconds);
}

void ZQClassroomContext::storeLocalVideoInfo(const ZQLocalVideoSample& sample) {
    QMutexLocker locker(&m_lock);
    m_locVideoStats.append(sample);
}

void ZQClassroomContext::saveCaptureState(bool aboveTwelveFps) {
    QMutexLocker locker(&m_lock);
    m_classVideoStats.append(aboveTwelveFps);
}

bool ZQClassroomContext::captureVideoState() {
    QMutexLocker locker(&m_lock);
    const qsizetype total = m_classVideoStats.size();
    if (total == 0)
        return true;
    const qsizetype low = m_classVideoStats.count(false);
    // Emptied on each call, so a second call without new samples takes the early return and gives
    // true.
    m_classVideoStats.clear();
    // low / total >= 0.7, in whole numbers so that 7 of 10 counts.
    return low * 10 >= total * 7;
}

bool ZQClassroomContext::isDataValidIn(const QList<bool>& flags) {
    if (flags.isEmpty())
        return false;
    const qsizetype bad = flags.count(false);
    // Under five entries one good flag is enough: 3 bad of 4 is valid. From five on the limit is a
    // fixed number and not a share, so 3 bad of 5 is valid, while 4 bad of 100 is not.
    if (flags.size() < 5)
        return bad < flags.size();
    return bad < 4;
}

ZQClassroomContext::LiveKitInfo ZQClassroomContext::gatherLiveKitInfo() {
    // The machine is asked first: scanning the interfaces takes a while, and
    // the engines' threads wait on the lock meanwhile.
    const QString networkType = m_machine.networkType ? m_machine.networkType() : QString();
    const QString machineModel = m_machine.machineModel ? m_machine.machineModel() : QString();

    // Held until the stores are emptied at the end, so a sample from an engine thread lands either
    // in this summary or in the next and is not lost between.
    QMutexLocker locker(&m_lock);
    LiveKitInfo info;
    const auto flagState = [&info](const char* key, const QList<bool>& flags) {
        // Without samples the key is left out, which keeps "nothing measured" apart from false.
        if (!flags.isEmpty())
            info.append({QString::fromLatin1(key), isDataValidIn(flags)});
    };
    flagState("fpsState", m_frameQuality);
    flagState("bitRateState", m_bitQuality);
    flagState("downstreamNetState", m_receiveQuality);
    flagState("upstreamNetState", m_topQuality);
    if (!m_classroomId.isNull())
        info.append({QStringLiteral("interviewerEnterTimes"), m_roomEnterInfo.value(m_classroomId)});
    info.append(
        {QStringLiteral("networkState"), networkType.isEmpty() ? QStringLiteral("UNKOWN") : networkType});

    double breakSeconds = 0;
    for (const double seconds : std::as_const(m_interuptInfo))
        breakSeconds += seconds;
    // Summed in seconds and cut to whole milliseconds once: two breaks of 0.0006 s give 1, where
    // cutting each first would give 0.
    info.append({QStringLiteral("agoraBreakDuration"), qint64(breakSeconds * 1000)});
    info.append({QStringLiteral("agoraBreakTimes"), qint64(m_interuptInfo.size())});

    // Per user the average of the user's samples; the frame rate is the mean
    // of those, the bitrate their sum (the whole downstream).
    double frameRates = 0;
    double bitrates = 0;
    for (const QList<ZQRemoteVideoSample>& samples : std::as_const(m_videoStats)) {
        double frameRate = 0;
        double bitrate = 0;
        for (const ZQRemoteVideoSample& sample : samples) {
            frameRate += double(sample.receivedFrameRate);
            bitrate += double(sample.receivedBitrate);
        }
        // A user's list is created only when a sample is appended to it, so the size is at least
        // 1. With frame rates 10 and 20 for one user and 30 for another, the means 15 and 30 give
        // 22.5, reported as 22, however many samples each user has. Mean bitrates of 200 and 400
        // are reported as 600.
        frameRates += frameRate / double(samples.size());
        bitrates += bitrate / double(samples.size());
    }
    const qsizetype users = m_videoStats.size();
    info.append({QStringLiteral("downStreamFPS"), users ? qint64(frameRates / double(users)) : qint64(0)});
    info.append({QStringLiteral("downstreamBitRate"), qint64(bitrates)});

    // Unlike the downstream figures, which are reported as 0 without samples, the upstream keys
    // are left out.
    if (!m_locVideoStats.isEmpty()) {
        double frameRate = 0;
        double bitrate = 0;
        for (const ZQLocalVideoSample& sample : std::as_const(m_locVideoStats)) {
            frameRate += double(sample.sentFr);
            bitrate += double(sample.sentBr);
        }
        const double count = double(m_locVideoStats.size());
        info.append({QStringLiteral("upstreamFPS"), qint64(frameRate / count)});
        info.append({QStringLiteral("upstreamBitRate"), qint64(bitrate / count)});
    }
    info.append({QStringLiteral("DeviceInfo"), machineModel});

    // This also drops the capture samples, which the summary does not report, so captureVideoState
    // then answers true until new ones are saved.
    cleanLocked();
    return info;
}

void ZQClassroomContext::cleanLiveKitInfo() {
    QMutexLocker locker(&m_lock);
    cleanLocked();
}

// The caller holds the lock. Entry counts and the teacher's totals are not touched.
void ZQClassroomContext::cleanLocked() {
    m_videoStats.clear();
    m_frameQuality.clear();
    m_bitQuality.clear();
    m_topQuality.clear();
    m_receiveQuality.clear();
    m_locVideoStats.clear();
    m_classVideoStats.clear();
    m_interuptInfo.clear();
}

void ZQClassroomContext::downLoadArray(const QStringList& urls) {
    // The pointer is const and set in the constructor, so reading it needs no lock.
    m_audioManager->downLoadArray(urls);
}

void ZQClassroomContext::downLoadAudioUrl(const QString& url) {
    m_audioManager->downLoadAudioUrl(url);
}

std::optional<QString> ZQClassroomContext::filePathSearchByAudioUrl(const QString& url) const {
    return m_audioManager->filePathSearchByAudioUrl(url);
}

void ZQClassroomContext::clearAllDownLoad() {
    m_audioManager->clearAllDownLoad();
}
