#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <memory>

class ZQPinger;
class ZQRoleSource;

// The mean reply times of well-known public sites, all pinged at once:
// {"pingThirdParty": {site key: "%.2f" milliseconds}}, "0.00" for a site
// that does not answer. The in-room variant pings the two sites of the
// user's role and gives "0" for the other two.
class ZQPreClassTestPingOtherTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 15000;
    static constexpr int ProbeCount = 3;
    static constexpr int ProbeTimeoutMs = 3000;

    // Site key to host name.
    using Sites = QMap<QString, QString>;

    ZQPreClassTestPingOtherTask(std::shared_ptr<ZQPinger> pinger, const ZQRoleSource& role,
                                Sites sites = configuredSites(), int timeoutMs = DefaultTimeoutMs,
                                QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());

    // "qq", "google", "facebook" and "baidu" with the public hosts of the settings.
    static Sites configuredSites();
    // The in-room variant: a teacher's sites are "google" and "facebook", a student's "qq" and "baidu".
    void startPingTaskInRoomWithCompletion(Completion completion);

    // "%.2f" of the reply times over three probes; "0.00" when a probe timed out.
    static QString valueFor(const QString& pingOutput);

protected:
    void startTest() override;
    QVariantMap failureResult() const override;
    void stopTest() override;

private:
    void pingSites(const QStringList& keys);
    QVariantMap resultFor(QMap<QString, QString> values) const;

    std::shared_ptr<ZQPinger> m_pinger;
    const ZQRoleSource& m_role;
    Sites m_sites;
    QStringList m_pinged;
    QMap<QString, QString> m_values;
    QPointer<QObject> m_pings;
};
