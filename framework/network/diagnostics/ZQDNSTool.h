#pragma once

#include "ZQWatchDog.h"
#include "network/ping/ZQPinger.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

class ZQEpSimplePing;

// The hosts a line check pings. The names are settings; what each group means is fixed.
struct ZQDNSHosts {
    // A public host reachable from inside China.
    QString reference;
    // The API gateway and the QoS collector.
    QStringList backEnd;
    // Courseware static host of the second domain, static resources, main web
    // host, front-end static host.
    QStringList teacherFront;
    // Courseware static host, main web host, front-end static host.
    QStringList studentFront;
    QString line1;
    QString line2;
    QString line4;
    // The settings keys of the front-end hosts, in the order of their lists: a
    // check names the unset ones in its log.
    QStringList teacherFrontKeys;
    QStringList studentFrontKeys;

    // Settings keys of the front-end hosts that no other component uses.
    static constexpr const char* CoursewareStaticHost = "diagnostics/coursewareStaticHost";
    static constexpr const char* SecondCoursewareStaticHost = "diagnostics/secondCoursewareStaticHost";
    static constexpr const char* StaticResourceHost = "diagnostics/staticResourceHost";
    static constexpr const char* FrontStaticHost = "diagnostics/frontStaticHost";

    static ZQDNSHosts configured();
};

// Why a platform page failed to load: pings a public host, the back-end
// hosts, the role's front-end hosts and the hosts of lines 1, 2 and 4 all at
// once, and answers one advice code and the fastest line. Main thread only.
class ZQDNSTool : public QObject {
    Q_OBJECT
public:
    // What the page is told to check; the number picks its tip text.
    enum Advice : qint64 {
        AdviceNetwork = 1,
        AdviceDNS = 2,
        AdviceLine = 4,
    };

    // What failed in a pass.
    enum Failure : unsigned {
        ReferenceFailed = 1 << 0,
        FrontFailed = 1 << 1,
        BackEndFailed = 1 << 2,
        Line1Failed = 1 << 3,
        Line2Failed = 1 << 4,
        Line4Failed = 1 << 5,
        CurrentLineFailed = 1 << 6,
    };
    Q_DECLARE_FLAGS(Failures, Failure)

    using Progress = std::function<void(qint64 count, qint64 current)>;
    using Finished = std::function<void(Advice advice, qint64 bestLine)>;

    enum Category {
        Reference = 0,
        BackEnd = 1,
        Line1 = 2,
        Line2 = 3,
        Line4 = 4,
        TeacherFront = 5,
        StudentFront = 6
    };

    // What a check needs besides its callbacks: the hosts, the pinger and
    // the testers' data file.
    struct Environment {
        ZQDNSHosts hosts;
        std::shared_ptr<ZQPinger> pinger;
        ZQWatchDog watchDog;
    };

    // Starts a check at once.
    ZQDNSTool(bool isTeacher, qint64 urlIndex, Progress progress, Finished finished, Environment environment,
              QObject* parent = nullptr);
    ~ZQDNSTool() override;

    static ZQDNSTool* initForTeacher(qint64 urlIndex, Progress progress, Finished finished,
                                     Environment environment, QObject* parent = nullptr);
    static ZQDNSTool* initForStudent(qint64 urlIndex, Progress progress, Finished finished,
                                     Environment environment, QObject* parent = nullptr);

    // Another pass on the same counters, for the given current line.
    void restartWithURL(qint64 urlIndex);
    // Stops every running ping unseen.
    void stop();

    bool isTeacher() const { return m_isTeacher; }
    qint64 urlIndex() const { return m_urlIndex; }
    qint64 count() const { return m_count; }
    qint64 current() const { return m_current; }
    bool backdoorEnable() const { return m_backdoorEnable; }

    static Advice getAdiviseBy(Failures failures);
    // The line stored under the numerically smallest delay key; 0 when none.
    static qint64 bestLineOf(const QMap<QString, qint64>& dicLine);

private:
    void pingStart(qint64 urlIndex);
    void startPing(const QString& host, Category category);
    void onCallPingActionSingle(ZQEpSimplePing* ping, Category category);
    void missonComplete();
    void reset();

    bool m_isTeacher;
    qint64 m_urlIndex;
    ZQDNSHosts m_hosts;
    QStringList m_frontSet;
    // Settings of the role's front-end hosts that name no host.
    QStringList m_unsetFront;
    QStringList m_backEndSet;
    std::shared_ptr<ZQPinger> m_pinger;
    ZQWatchDog m_watchDog;
    QList<QPointer<ZQEpSimplePing>> m_tasks;
    qint64 m_count = 0;
    qint64 m_current = 0;
    Progress m_progressBlock;
    Finished m_finishBlock;
    QSet<bool> m_resultFront;
    QSet<bool> m_resultBack;
    bool m_resultBaidu = false;
    bool m_resultLine1 = false;
    bool m_resultLine2 = false;
    bool m_resultLine4 = false;
    QMap<QString, qint64> m_dicLine;
    bool m_backdoorEnable = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZQDNSTool::Failures)
