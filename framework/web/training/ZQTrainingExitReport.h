#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class ZQNotificationCenter;

// Tells the platform that the teacher left a training course: one JSON POST
// of {"assignUserId", "courseId"} with the login token as "Authorization", on
// an HTTP client of its own. Whatever comes back, or when nothing does within
// a minute, "ZQMacWebReloadNotification" is posted so that the container's
// page shows the new progress. The report lives until then, past the panel
// that sent it; the centre must outlive it.
class ZQTrainingExitReport : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 60000;
    static constexpr const char* Path = "/teacher/api/v1/teacher/training/exit";

    static void send(const QString& userId, const QString& courseId, const QString& token,
                     ZQNotificationCenter& notifications);

    // The API gateway's exit path.
    static QString url();

private:
    ZQTrainingExitReport(ZQNotificationCenter& notifications);

    ZQNotificationCenter& m_notifications;
    QNetworkAccessManager* m_manager;
};
