#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class ZQNotificationCenter;
class ZQQosSink;

// The line the platform's pages are reached over: the classroom or the main web
// host, on the main or the second domain. Kept in memory only; every run starts
// with no line, which behaves as line 2.
class ZQSwitchRoute : public QObject {
    Q_OBJECT
public:
    static ZQSwitchRoute& sharedInstance();

    // The four line hosts in this order: classroom and main web host of the main
    // domain, classroom and main web host of the second domain. A switch is
    // posted to the centre and recorded as an application record.
    ZQSwitchRoute(const QStringList& hostArr, ZQNotificationCenter& notifications, ZQQosSink& qos,
                  QObject* parent = nullptr);
    // The hosts from the settings.
    static QStringList configuredHosts();

    quint64 routeType() const { return m_routeType; }
    QStringList hostArr() const { return m_hostArr; }
    QString host() const;
    QString scheme() const;
    // The line every other component shows, reports and compares: 1 to 4.
    qint64 currentLine() const;

    void switchRoute(quint64 line);
    void resetRoute();
    // The URL rewritten onto the current line; empty when no rewrite is needed.
    QString shouldSwitchUrl(const QUrl& url) const;
    // The same rewrite as a URL, everything but the scheme and host exactly
    // as given; an empty URL when no rewrite is needed.
    QUrl switchedUrl(const QUrl& url) const;

    QString homeUrl() const { return m_homeUrl; }
    void setHomeUrl(const QString& url) { m_homeUrl = url; }

    // Freezes the line for the rest of the process: from now on switchRoute()
    // does nothing (resetRoute() still works).
    void mvpRunning() { m_isMVPRunning = true; }
    bool isMVPRunning() const { return m_isMVPRunning; }

private:
    void post(const QString& homeUrl);

    quint64 m_routeType = 0;
    QStringList m_hostArr;
    QString m_homeUrl;
    bool m_isMVPRunning = false;
    ZQNotificationCenter& m_notifications;
    ZQQosSink& m_qos;
};
