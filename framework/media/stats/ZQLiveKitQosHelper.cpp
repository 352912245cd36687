/*
 * Collects engine reports into JSON arrays and turns them into flags, trace records and a
 * system-quality event. Each save method cleans its figures, lets test data replace some of them
 * when that is switched on, and then appends to an array or passes the values to the classroom
 * context. heartBeat drains these arrays in a fixed order, because its steps share them and some
 * empty what others read. The interruption pair and recordQoSEvent work outside that cycle.
 */
#include "ZQLiveKitQosHelper.h"

#include "classroom/context/ZQClassroomContext.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQRoleSource.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcMediaStats, "tandeo.media.stats")

namespace {

// These names are used to write the samples, to read the test data and to pick the figures out
// again in collectLiveKitInfo, so the three uses must agree.
const QString kSentBr = QStringLiteral("sentBr");
const QString kSentFr = QStringLiteral("sentFr");
const QString kTxQuality = QStringLiteral("txQuality");
const QString kRxQuality = QStringLiteral("rxQuality");

bool isFigure(double value) {
    return std::isfinite(value) && value >= 0;
}

// An engine figure as the helper keeps it.
double clamped(double value) {
    return isFigure(value) ? value : 0;
}

// A number, or a text holding one, as the test data may give them.
std::optional<double> numberIn(const QJsonValue& value) {
    // A text is trimmed before parsing, so " 15 " gives 15. Booleans, nulls, arrays and objects
    // give none, which callers treat differently from a real 0.
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Tells a usable 0 from an unusable value, which wholeFigure alone cannot do because it returns 0
// for both.
bool holdsFigure(const QJsonValue& value) {
    const std::optional<double> number = numberIn(value);
    return number && isFigure(*number);
}

// Drops the fraction, so 12.9 becomes 12. The sign is checked before the cast, since converting a
// negative double to an unsigned type is undefined.
quint64 wholeFigure(const QJsonValue& value) {
    const std::optional<double> number = numberIn(value);
    return number && isFigure(*number) ? quint64(*number) : 0;
}

// An entry that is not an object reads as an empty one and is skipped, as is a missing or null
// member. Values of another wrong type stay in the list and are left for percentIn to ignore.
QList<QJsonValue> membersOf(const QJsonArray& entries, const QString& key) {
    QList<QJsonValue> values;
    for (const QJsonValue& entry : entries) {
        const QJsonValue value = entry.toObject().value(key);
        if (!value.isUndefined() && !value.isNull())
            values.append(value);
    }
    return values;
}

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

double ZQLiveKitQosHelper::Services::systemMemoryMiB() {
    return ZQDeviceInfo::usedMemory();
}

// Services holds references to the classroom, sink, user and counters, so those objects must
// outlive the helper.
ZQLiveKitQosHelper::ZQLiveKitQosHelper(quint64 uid, const QString& channelId, qint64 type, Services services)
    : m_services(std::move(services))
    , m_channelId(channelId)
    , m_myselfId(uid)
    , m_type(type) {
    m_services.testData.dataReady();
}

QVariantMap ZQLiveKitQosHelper::testData() const {
    return m_services.testData.backdoorData();
}

void ZQLiveKitQosHelper::fetchBackdoorIfNeed() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The flag changes only here. Until this call finds the test data enabled, the save methods
    // and reportSystemQuality use the engine's figures alone.
    m_backdoorEnable = m_services.testData.isBackdoorEnable();
}

// The teacher's id is asked for on each call, so a change of teacher applies from the next report
// on.
bool ZQLiveKitQosHelper::countsUser(quint64 uid) const {
    // A student's figures follow the teacher only; a teacher's everyone.
    return m_services.user.isTeacher() || uid == m_services.classroom.teacherId();
}

void ZQLiveKitQosHelper::saveNetworkForUser(quint64 uid, double txQuality, double rxQuality) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Stays unset until the first network report, which lets reportSystemQuality leave out
    // "network" when nothing was ever reported.
    if (!m_systemQuality)
        m_systemQuality = QJsonObject();
    txQuality = clamped(txQuality);
    rxQuality = clamped(rxQuality);
    // Holds only the latest report, whichever user it was for, and recordQosAgora adds it to its
    // records. It is filled before the test data is applied, so it keeps the engine's figures.
    m_qualityTmpDic = {{QStringLiteral("agora_network_download_rate"), rxQuality},
                       {QStringLiteral("agora_network_upload_rate"), txQuality}};

    const quint64 user = uid == 0 ? m_myselfId : uid;
    QJsonObject entry{
        {kRxQuality, rxQuality}, {kTxQuality, txQuality}, {QStringLiteral("uid"), double(user)}};
    // Test data replaces both qualities but keeps the user id. A quality missing from it becomes
    // null, which membersOf later drops from the judgement.
    if (m_backdoorEnable) {
        const QVariant quality = testData().value(QStringLiteral("networkQuality"));
        if (quality.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = quality.toMap();
            entry = {{kRxQuality, QJsonValue::fromVariant(map.value(kRxQuality))},
                     {kTxQuality, QJsonValue::fromVariant(map.value(kTxQuality))},
                     {QStringLiteral("uid"), double(user)}};
            qCInfo(lcMediaStats).noquote() << "networkQuality :" << compact(entry);
        }
    }

    // QJsonArray is a value type, so the window is a copy that must be inserted again after the
    // change. With five entries held, a sixth pushes out the oldest.
    const QString key = QString::number(user);
    QJsonArray window = m_systemQuality->value(key).toArray();
    if (window.size() >= QualityWindow)
        window.removeFirst();
    window.append(entry);
    m_systemQuality->insert(key, window);
    // This second list mixes all users and has no length limit of its own; collectLiveKitInfo
    // empties it.
    m_networkArray.append(entry);
}

void ZQLiveKitQosHelper::saveLocalVideoStats(double sentBitrate, double sentFrameRate) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QJsonObject stats{{kSentBr, clamped(sentBitrate)}, {kSentFr, clamped(sentFrameRate)}};
    // Judged on the raw arguments, because after clamping a negative figure would look like a real
    // 0.
    bool judged = isFigure(sentBitrate) && isFigure(sentFrameRate);
    qint64 frameRate = qint64(clamped(sentFrameRate));
    if (m_backdoorEnable) {
        const QVariant local = testData().value(QStringLiteral("localVideoStats"));
        if (local.typeId() == QMetaType::QVariantMap) {
            // The test data replaces the whole object, so the frame rate and the judgement are
            // worked out again from its members.
            stats = QJsonObject::fromVariantMap(local.toMap());
            frameRate = qint64(wholeFigure(stats.value(kSentFr)));
            judged = holdsFigure(stats.value(kSentBr)) && holdsFigure(stats.value(kSentFr));
        }
        qCInfo(lcMediaStats).noquote() << "localVideoStats :" << compact(stats);
    }
    // Returning before the counter moves means a rejected report does not use up a sampling turn.
    if (!judged) {
        qCDebug(lcMediaStats).noquote() << "local video statistics left out:" << compact(stats);
        return;
    }

    m_services.classroom.storeLocalVideoInfo(
        {wholeFigure(stats.value(kSentBr)), wholeFigure(stats.value(kSentFr))});
    // Only a teacher's own stream sets the capture state. The rate was cut to a whole number, so
    // 12.9 counts as 12 and fails, and 13 passes.
    if (m_services.user.isTeacher())
        m_services.classroom.saveCaptureState(frameRate > 12);
    // The counter is raised before the test, so the third, sixth and ninth accepted reports are
    // kept.
    if (++m_services.counters.localVideo % 3 == 0)
        m_lVideoStatusArr.append(stats);
}

void ZQLiveKitQosHelper::saveRemoteVideoStats(double receivedBitrate, double receivedFrameRate, double delay,
                                              double width, double height, quint64 uid) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The trace sample is taken first and from the engine's own arguments, so neither the test
    // data nor the judgement below affects it. The filter by user inside that call does not apply
    // to the classroom figures.
    recordRemoteVideoStats(receivedBitrate, receivedFrameRate, delay, width, height, uid);

    QJsonObject stats{{QStringLiteral("delay"), clamped(delay)},
                      {QStringLiteral("receivedBitrate"), clamped(receivedBitrate)},
                      {QStringLiteral("receivedFrameRate"), clamped(receivedFrameRate)}};
    bool judged = isFigure(delay) && isFigure(receivedBitrate) && isFigure(receivedFrameRate);
    if (m_backdoorEnable) {
        const QVariant remote = testData().value(QStringLiteral("remoteVideoStats"));
        if (remote.typeId() == QMetaType::QVariantMap) {
            stats = QJsonObject::fromVariantMap(remote.toMap());
            // Test data counts as judged whatever it holds; wholeFigure turns a missing or
            // unusable member into 0.
            judged = true;
        }
        qCInfo(lcMediaStats).noquote() << "remoteVideoStats :" << compact(stats);
    }
    if (!judged)
        return;
    m_services.classroom.recordRemoteVideoStats(
        uid, {wholeFigure(stats.value(QStringLiteral("delay"))),
              wholeFigure(stats.value(QStringLiteral("receivedBitrate"))),
              wholeFigure(stats.value(QStringLiteral("receivedFrameRate")))});
}

void ZQLiveKitQosHelper::recordRemoteVideoStats(double receivedBitrate, double receivedFrameRate,
                                                double delay, double width, double height, quint64 uid) {
    // A user without an entry reads as false, so video counts as not muted until videoMute says
    // otherwise.
    if (!countsUser(uid) || m_rVideoUserStatus.value(uid))
        return;
    // Ids and times are stored as doubles, the JSON number type, which holds whole numbers exactly
    // up to 2^53.
    m_rVideoStatusArr.append(
        QJsonObject{{QStringLiteral("uid"), double(uid)},
                    {QStringLiteral("delay"), clamped(delay)},
                    {QStringLiteral("event_time"), double(m_services.qos.context().timestamp())},
                    {QStringLiteral("w"), clamped(width)},
                    {QStringLiteral("h"), clamped(height)},
                    {QStringLiteral("br"), clamped(receivedBitrate)},
                    {QStringLiteral("fr"), clamped(receivedFrameRate)}});
}

void ZQLiveKitQosHelper::reportRtcStats(std::optional<double> cpuTotalUsage) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (cpuTotalUsage)
        cpuTotalUsage = clamped(*cpuTotalUsage);
    // Kept for each report, sampled or not, because recordQoSEvent sends the latest figure. A
    // report without one clears it and leaves the counter alone.
    m_agCpuTotalUsage = cpuTotalUsage;
    if (!cpuTotalUsage)
        return;
    // CPU and memory are appended in the same step, so equal positions in the two arrays belong to
    // the same report.
    if (++m_services.counters.cpu % 3 == 0) {
        m_arrayCPU.append(*cpuTotalUsage);
        m_arrayMem.append(m_services.memoryMiB());
    }
}

void ZQLiveKitQosHelper::saveAudioQuality(quint64 uid, double quality, double delay, double lost) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    recordRemoteAudioQuality(uid, quality, delay, lost);
}

// Unlike the video samples, audio samples are not held back by a mute entry.
void ZQLiveKitQosHelper::recordRemoteAudioQuality(quint64 uid, double quality, double delay, double lost) {
    if (!countsUser(uid))
        return;
    m_rAudioStatusArr.append(
        QJsonObject{{QStringLiteral("uid"), double(uid)},
                    {QStringLiteral("quality"), clamped(quality)},
                    {QStringLiteral("delay"), clamped(delay)},
                    {QStringLiteral("lost"), clamped(lost)},
                    {QStringLiteral("event_time"), double(m_services.qos.context().timestamp())}});
}

void ZQLiveKitQosHelper::videoMute(bool muted, qint64 uid) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The signed id is converted to the unsigned key type that recordRemoteVideoStats looks up.
    // The entry lasts until the next call for that user.
    m_rVideoUserStatus.insert(quint64(uid), muted);
}

void ZQLiveKitQosHelper::heartBeat() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Must come before the trace record, which empties the local video samples that the frame-rate
    // and bitrate flags are judged from.
    collectLiveKitInfo();
    recordQosAgora(m_type == Agora ? QStringLiteral("AGORA_REALTIME_TRACE")
                                   : QStringLiteral("TENCENT_REALTIME_TRACE"),
                   {}, true);
    reportSystemQuality();
}

// The result is a fraction from 0 to 1: for 15, 14, 9 and "x" with threshold 13, three values
// count and two reach it, giving about 0.67. With nothing countable it returns 0 rather than
// dividing by zero.
double ZQLiveKitQosHelper::percentIn(const QList<QJsonValue>& values, double threshold) {
    qsizetype counted = 0;
    qsizetype above = 0;
    for (const QJsonValue& value : values) {
        const std::optional<double> number = numberIn(value);
        if (!number)
            continue;
        ++counted;
        if (*number >= threshold)
            ++above;
    }
    return counted == 0 ? 0 : double(above) / double(counted);
}

void ZQLiveKitQosHelper::collectLiveKitInfo() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQClassroomContext& classroom = m_services.classroom;
    // The local figures are good at or above their thresholds, the network's
    // qualities bad at 4 (bad) or worse; a flag holds when at most 70 % are bad.
    const QList<QJsonValue> frameRates = membersOf(m_lVideoStatusArr, kSentFr);
    // percentIn gives the good share here, so it is subtracted from 1. Rates 15, 14, 9, 8 against
    // 13 leave 0.5 bad and the flag is true; with one good rate in four, 0.75 is bad and it is
    // false. Without samples the call is skipped and no new flag is stored.
    if (!frameRates.isEmpty())
        classroom.storeFrameInfo(1 - percentIn(frameRates, m_frameRate) <= 0.7);
    const QList<QJsonValue> bitRates = membersOf(m_lVideoStatusArr, kSentBr);
    if (!bitRates.isEmpty())
        classroom.storeBitInfo(1 - percentIn(bitRates, m_bitRate) <= 0.7);
    const QList<QJsonValue> sending = membersOf(m_networkArray, kTxQuality);
    // Here percentIn counts the bad values directly, so nothing is subtracted: qualities 5, 5, 5,
    // 2 give 0.75 and store false.
    if (!sending.isEmpty())
        classroom.storeTxInfo(percentIn(sending, 4) <= 0.7);
    const QList<QJsonValue> receiving = membersOf(m_networkArray, kRxQuality);
    if (!receiving.isEmpty())
        classroom.storeRxInfo(percentIn(receiving, 4) <= 0.7);
    // Only the network list is emptied here. The local video samples must survive for the trace
    // record that follows in heartBeat.
    m_networkArray = QJsonArray();
}

void ZQLiveKitQosHelper::recordQosAgora(const QString& subEvent, const QJsonObject& props, bool isTrace) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QJsonObject fields = props;
    // Inserted after the caller's props, so these values win when a key occurs in both; the same
    // holds for the fields added below.
    for (auto it = m_qualityTmpDic.begin(); it != m_qualityTmpDic.end(); ++it)
        fields.insert(it.key(), it.value());
    if (!m_channelId.isEmpty())
        fields.insert(QStringLiteral("agora_channel_id"), m_channelId);
    // delegate() gives null when no owner was set or the owner has been destroyed, and the version
    // is then left out.
    if (ZQQosHelperProtocol* owner = delegate()) {
        const QString version = owner->getVersion();
        if (!version.isEmpty())
            fields.insert(QStringLiteral("agora_sdk_version"), version);
    }
    if (isTrace) {
        if (!m_rVideoStatusArr.isEmpty())
            fields.insert(QStringLiteral("agora_videoState"), m_rVideoStatusArr);
        if (!m_rAudioStatusArr.isEmpty())
            fields.insert(QStringLiteral("agora_audioState"), m_rAudioStatusArr);
        // The average covers only the samples of this trace: 13 and 12 give 12.5 and a state of 1,
        // while exactly 12 gives 0. An empty sample array adds no field.
        if (!m_lVideoStatusArr.isEmpty()) {
            fields.insert(QStringLiteral("local_videoState"), m_lVideoStatusArr);
            float total = 0;
            qsizetype count = 0;
            for (const QJsonValue& value : membersOf(m_lVideoStatusArr, kSentFr)) {
                if (const std::optional<double> frameRate = numberIn(value)) {
                    total += float(*frameRate);
                    ++count;
                }
            }
            const float average = count ? total / float(count) : 0;
            fields.insert(QStringLiteral("local_videoFrameState"), average > 12.0f ? 1 : 0);
        }
        // The fields already hold their own copies of the arrays, so emptying them here leaves the
        // record intact and the next trace starts afresh.
        m_rAudioStatusArr = QJsonArray();
        m_rVideoStatusArr = QJsonArray();
        m_lVideoStatusArr = QJsonArray();
    }

    // The engine type picks the record class; for a type that is neither of the two, nothing is
    // sent.
    const ZQQosContext& context = m_services.qos.context();
    ZQQosEventPtr record;
    if (m_type == Agora)
        record = ZQAgoraQosEvent::initWithSubEvent(context, subEvent, fields);
    else if (m_type == Tencent)
        record = ZQTencentQosEvent::initWithSubEvent(context, subEvent, fields);
    else
        return;
    m_services.qos.recordEvent(record);
}

void ZQLiveKitQosHelper::reportSystemQuality() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Each array is replaced on its own, and only when the test data holds a list for it.
    if (m_backdoorEnable) {
        const QVariantMap data = testData();
        const QVariant cpu = data.value(QStringLiteral("arrayCPU"));
        if (cpu.typeId() == QMetaType::QVariantList)
            m_arrayCPU = QJsonArray::fromVariantList(cpu.toList());
        const QVariant mem = data.value(QStringLiteral("arrayMem"));
        if (mem.typeId() == QMetaType::QVariantList)
            m_arrayMem = QJsonArray::fromVariantList(mem.toList());
    }

    QJsonObject payload{{QStringLiteral("cpu"), m_arrayCPU}, {QStringLiteral("mem"), m_arrayMem}};
    if (m_systemQuality)
        payload.insert(QStringLiteral("network"), *m_systemQuality);
    // The payload has its own copies, so the clearing below does not change what the owner
    // receives. The clearing also runs without an owner, which keeps the arrays from growing.
    if (ZQQosHelperProtocol* owner = delegate())
        owner->livKitCallback(ZQLiveKitEvent(ZQLiveKitEvent::SystemQuality, payload));

    // The windows are emptied but the user keys stay, so a user with no new report appears in the
    // next event with an empty array.
    if (m_systemQuality) {
        for (auto it = m_systemQuality->begin(); it != m_systemQuality->end(); ++it)
            it.value() = QJsonArray();
    }
    m_arrayMem = QJsonArray();
    m_arrayCPU = QJsonArray();
}

void ZQLiveKitQosHelper::liveKitInterupt() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Kept in seconds, with 0 meaning no interruption is open. A second call before liveKitResume
    // moves the start forward.
    m_liveInterupt = double(m_services.clock()) / 1000.0;
}

void ZQLiveKitQosHelper::liveKitResume() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_liveInterupt == 0)
        return;
    // With clock readings of 10000 at the interruption and 14500 now, 4.5 is stored. Resetting the
    // start afterwards makes a repeated resume do nothing.
    m_services.classroom.storeInteruptInfo(double(m_services.clock()) / 1000.0 - m_liveInterupt);
    m_liveInterupt = 0;
}

void ZQLiveKitQosHelper::recordQoSEvent(const QString& subEvent) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QJsonObject fields;
    // Without a known figure the field is left out rather than sent as 0, which would read as an
    // idle processor.
    if (m_agCpuTotalUsage)
        fields.insert(QStringLiteral("cpu_usage"), *m_agCpuTotalUsage);
    m_services.qos.recordClassEvent(subEvent, fields);
}
