/*
 * Pings several groups of hosts at once and turns their answers into one advice code and a best
 * line. The constructor settles the host lists and the number of pings, then starts the first
 * pass. Each answer comes back to one handler, which counts it and files it by category. The
 * answer that brings the count to the total ends the pass: results become failure flags, flags
 * become advice, the finish callback runs, then counters and pings are cleared. Starting and
 * stopping belong on the main thread.
 */
#include "ZQDNSTool.h"

#include "ZQWatchDog.h"
#include "network/ping/ZQEpSimplePing.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QLoggingCategory>
#include <QUrl>
#include <limits>

Q_LOGGING_CATEGORY(lcDiagnostics, "tandeo.diagnostics")

namespace {

QString roleHost(const char* roleKey) {
    // A base address without a scheme has no host part here; uniqueHosts later drops the empty
    // result.
    return QUrl(ZQSettings::shared().hostBase(QString::fromLatin1(roleKey))).host();
}

QString setting(const char* key) {
    return ZQSettings::shared().value(QString::fromLatin1(key)).trimmed();
}

// A host setting left empty names no host of the group.
QStringList uniqueHosts(QStringList hosts) {
    hosts.removeAll(QString());
    hosts.removeDuplicates();
    return hosts;
}

bool readFlag(const QVariantMap& values, const char* key) {
    return values.value(QString::fromLatin1(key)).toBool();
}

} // namespace

ZQDNSHosts ZQDNSHosts::configured() {
    ZQDNSHosts hosts;
    const QString webHost = setting(ZQSettings::LineWebHost);
    hosts.reference = setting(ZQSettings::PublicHostBaidu);
    hosts.backEnd = {roleHost(ZQSettings::ApiGateway), roleHost(ZQSettings::QosCollector)};
    hosts.teacherFront = {setting(SecondCoursewareStaticHost), setting(StaticResourceHost), webHost,
                          setting(FrontStaticHost)};
    hosts.studentFront = {setting(CoursewareStaticHost), webHost, setting(FrontStaticHost)};
    hosts.line1 = setting(ZQSettings::LineClassroomHost);
    hosts.line2 = webHost;
    hosts.line4 = setting(ZQSettings::LineSecondWebHost);
    // The keys must keep the order of the host lists above: the constructor pairs host and key by
    // position.
    hosts.teacherFrontKeys = {QLatin1String(SecondCoursewareStaticHost), QLatin1String(StaticResourceHost),
                              QLatin1String(ZQSettings::LineWebHost), QLatin1String(FrontStaticHost)};
    hosts.studentFrontKeys = {QLatin1String(CoursewareStaticHost), QLatin1String(ZQSettings::LineWebHost),
                              QLatin1String(FrontStaticHost)};
    return hosts;
}

ZQDNSTool::ZQDNSTool(bool isTeacher, qint64 urlIndex, Progress progress, Finished finished,
                     Environment environment, QObject* parent)
    : QObject(parent)
    , m_isTeacher(isTeacher)
    , m_urlIndex(urlIndex)
    , m_hosts(std::move(environment.hosts))
    , m_pinger(std::move(environment.pinger))
    , m_watchDog(std::move(environment.watchDog))
    , m_progressBlock(std::move(progress))
    , m_finishBlock(std::move(finished)) {
    const QStringList& front = m_isTeacher ? m_hosts.teacherFront : m_hosts.studentFront;
    const QStringList& frontKeys = m_isTeacher ? m_hosts.teacherFrontKeys : m_hosts.studentFrontKeys;
    for (qsizetype i = 0; i < front.size(); ++i) {
        // Checked on the raw list, because uniqueHosts drops empty entries and so shifts the
        // positions the keys go by.
        if (front[i].isEmpty())
            m_unsetFront << frontKeys.value(i, QStringLiteral("front-end host %1").arg(i + 1));
    }
    m_frontSet = uniqueHosts(front);
    m_backEndSet = uniqueHosts(m_hosts.backEnd);
    m_count = m_backEndSet.size() + m_frontSet.size() + 4;
    pingStart(urlIndex);
    m_watchDog.dataReady();
}

ZQDNSTool::~ZQDNSTool() {
    stop();
}

ZQDNSTool* ZQDNSTool::initForTeacher(qint64 urlIndex, Progress progress, Finished finished,
                                     Environment environment, QObject* parent) {
    return new ZQDNSTool(true, urlIndex, std::move(progress), std::move(finished), std::move(environment),
                         parent);
}

ZQDNSTool* ZQDNSTool::initForStudent(qint64 urlIndex, Progress progress, Finished finished,
                                     Environment environment, QObject* parent) {
    return new ZQDNSTool(false, urlIndex, std::move(progress), std::move(finished), std::move(environment),
                         parent);
}

void ZQDNSTool::restartWithURL(qint64 urlIndex) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    pingStart(urlIndex);
}

void ZQDNSTool::pingStart(qint64 urlIndex) {
    m_urlIndex = urlIndex;
    // A check without them judges the front end by fewer hosts than it should:
    // whoever reads its advice needs to know.
    if (!m_unsetFront.isEmpty())
        qCWarning(lcDiagnostics).noquote() << "line check: front-end host settings not set, left out:"
                                           << m_unsetFront.join(QStringLiteral(", "));
    // Read once per pass, so that a pass ends in the mode it began with.
    m_backdoorEnable = m_watchDog.isBackdoorEnable();
    const Category front = m_isTeacher ? TeacherFront : StudentFront;
    for (const QString& host : m_frontSet)
        startPing(host, front);
    for (const QString& host : m_backEndSet)
        startPing(host, BackEnd);
    startPing(m_hosts.reference, Reference);
    startPing(m_hosts.line1, Line1);
    startPing(m_hosts.line2, Line2);
    startPing(m_hosts.line4, Line4);
}

void ZQDNSTool::startPing(const QString& host, Category category) {
    // The callback checks this guarded pointer, so an answer that comes after the tool is gone is
    // dropped.
    QPointer<ZQDNSTool> self(this);
    m_tasks << new ZQEpSimplePing(
        host, 2.0,
        [self, category](ZQEpSimplePing* ping) {
            if (self)
                self->onCallPingActionSingle(ping, category);
        },
        m_pinger, this);
}

void ZQDNSTool::onCallPingActionSingle(ZQEpSimplePing* ping, Category category) {
    ++m_current;
    if (m_progressBlock)
        m_progressBlock(m_count, m_current);
    const bool success = ping->success();
    const auto lineResult = [&](qint64 line, bool& result) {
        // The key is the delay times 100, cut to a whole number: 12.5 becomes "1250". A failed
        // line gets the largest 32-bit value and so ranks behind the lines that answered. Equal
        // keys share one entry, and the later answer keeps it.
        const qint64 key = success ? qint64(ping->delay() * 100) : qint64(std::numeric_limits<qint32>::max());
        m_dicLine.insert(QString::number(key), line);
        result = success;
    };
    switch (category) {
    case Reference:
        m_resultBaidu = success;
        break;
    case BackEnd:
        m_resultBack.insert(success);
        break;
    case TeacherFront:
    case StudentFront:
        m_resultFront.insert(success);
        break;
    case Line1:
        lineResult(1, m_resultLine1);
        break;
    case Line2:
        lineResult(2, m_resultLine2);
        break;
    case Line4:
        lineResult(4, m_resultLine4);
        break;
    }
    if (m_current == m_count)
        missonComplete();
}

qint64 ZQDNSTool::bestLineOf(const QMap<QString, qint64>& dicLine) {
    bool found = false;
    qint64 smallest = 0;
    qint64 line = 0;
    // The map orders its keys as text, where "1000" comes before "950", so they are compared as
    // numbers here.
    for (auto it = dicLine.begin(); it != dicLine.end(); ++it) {
        const qint64 key = it.key().toLongLong();
        if (!found || key < smallest) {
            found = true;
            smallest = key;
            line = it.value();
        }
    }
    return line;
}

// The first match wins. With the current line down and another one up, the advice is the line even
// if front or back end failed too; with all three lines down, the front and back end decide. No
// failure at all also gives AdviceNetwork.
ZQDNSTool::Advice ZQDNSTool::getAdiviseBy(Failures failures) {
    if (failures & ReferenceFailed)
        return AdviceNetwork;
    const Failures allLines = Line1Failed | Line2Failed | Line4Failed;
    if ((failures & CurrentLineFailed) && (failures & allLines) != allLines)
        return AdviceLine;
    if (failures & (FrontFailed | BackEndFailed))
        return AdviceDNS;
    return AdviceNetwork;
}

void ZQDNSTool::missonComplete() {
    if (m_finishBlock) {
        // Only a set of exactly {true} passes: one failed host fails its group, and so does a
        // group without hosts.
        bool front = m_resultFront.size() == 1 && m_resultFront.contains(true);
        bool back = m_resultBack.size() == 1 && m_resultBack.contains(true);
        qint64 bestLine = bestLineOf(m_dicLine);
        if (m_backdoorEnable) {
            // The pings have run as usual, but the testers' data replaces their results here. A
            // key missing from it reads as false, or as 0 for the best line.
            const QVariantMap dnsCheck = m_watchDog.backdoorData().value(QStringLiteral("dnsCheck")).toMap();
            m_resultBaidu = readFlag(dnsCheck, "baidu");
            m_resultLine1 = readFlag(dnsCheck, "line1");
            m_resultLine2 = readFlag(dnsCheck, "line2");
            m_resultLine4 = readFlag(dnsCheck, "line4");
            back = readFlag(dnsCheck, "backEnd");
            front = readFlag(dnsCheck, "frontEnd");
            bestLine = dnsCheck.value(QStringLiteral("bestLine")).toLongLong();
        }
        Failures failures;
        failures.setFlag(ReferenceFailed, !m_resultBaidu);
        failures.setFlag(FrontFailed, !front);
        failures.setFlag(BackEndFailed, !back);
        failures.setFlag(Line1Failed, !m_resultLine1);
        failures.setFlag(Line2Failed, !m_resultLine2);
        failures.setFlag(Line4Failed, !m_resultLine4);
        // An index other than 1, 2 or 4 never sets this flag, which rules out AdviceLine.
        failures.setFlag(CurrentLineFailed, (m_urlIndex == 1 && !m_resultLine1) ||
                                                (m_urlIndex == 2 && !m_resultLine2) ||
                                                (m_urlIndex == 4 && !m_resultLine4));
        // The callback may delete the tool and m_finishBlock with it, so a copy is run, and the
        // tool's life is checked before its members are touched again.
        const Finished finished = m_finishBlock;
        QPointer<ZQDNSTool> self(this);
        finished(getAdiviseBy(failures), bestLine);
        if (!self)
            return;
    }
    reset();
    stop();
}

// The flags of the reference host and the lines stay: each pass pings those four and overwrites
// them.
void ZQDNSTool::reset() {
    m_current = 0;
    m_resultFront.clear();
    m_resultBack.clear();
    m_dicLine.clear();
}

void ZQDNSTool::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const QPointer<ZQEpSimplePing>& ping : m_tasks) {
        if (ping) {
            ping->stop();
            // Deletion is deferred because the last ping's own callback leads here through
            // missonComplete and is still running.
            ping->deleteLater();
        }
    }
    m_tasks.clear();
}
