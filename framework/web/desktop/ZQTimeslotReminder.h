#pragma once

#include "panels/ZQCheckAlert.h"
#include "platform/threading/ZQClock.h"
#include "platform/threading/ZQTimer.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QSettings;
class QWebEngineView;
class QWidget;

class ZQRequestManager;
class ZQUserManager;

// The reminder's intervals; tests shorten them.
struct ZQTimeslotReminderTimes {
    int checkIntervalMs = 60000;
    // After an answer and after the start time.
    int hideDelayMs = 250;
    // How long and how often the confirmation's answer is looked for.
    int confirmWaitMs = 60000;
    int confirmPollMs = 200;
};

// The teacher's stand-by reminder: once a minute the platform is asked for the
// teacher's timeslots; when the next one starts within 30 minutes and was
// neither confirmed nor answered on this machine, a Yes/No prompt lies along
// the bottom of the page. Yes confirms the timeslot by a request that the
// page's script engine sends; an answer is remembered ("checkedTimeslotId")
// so that the prompt does not come back for that timeslot: No at once, Yes
// once the platform has accepted the confirmation (a 2xx answer). The prompt
// goes at the timeslot's start and on classroom and pre-class pages. Main
// thread only.
class ZQTimeslotReminder : public QObject {
    Q_OBJECT
public:
    using Times = ZQTimeslotReminderTimes;
    static constexpr qint64 PromptWindowMs = 1800000;
    static constexpr int PromptHeight = 124;
    static constexpr int PromptInset = 20;
    static constexpr int YesTag = 1000;
    static constexpr int NoTag = 2000;
    static constexpr int ConfirmedLevel = 2;

    // What the reminder needs of its container.
    class Host {
    public:
        virtual ~Host() = default;
        // The view the prompt lies in, and the browser it lies directly above.
        virtual QWidget* promptParent() = 0;
        virtual QWebEngineView* promptBrowser() = 0;
        // Shows the prompt for a timeslot; a container may hold it back.
        virtual void showCheckAlertWithStartTime(double startTimeMs) = 0;
    };

    using Clock = ZQClock;

    // The reminder's waits run on the timers.
    ZQTimeslotReminder(Host& host, ZQRequestManager& sender, const ZQUserManager& user,
                       QSettings& userDefaults, Times times = {}, Clock clock = {}, QObject* parent = nullptr,
                       ZQTimerSource& timers = ZQTimerSource::system());

    // Starts the repeating check; the first runs one interval after.
    void checkTimeslots();
    bool isChecking() const { return m_checkTimer.isActive(); }
    void stop() { m_checkTimer.stop(); }
    // One check.
    void checkTimeslotsFired();

    // What a timeslots reply asks for.
    struct Decision {
        enum Kind { Nothing, Empty, AlreadyAnswered, AlreadyConfirmed, Prompt } kind = Nothing;
        quint64 timeslotId = 0;
        double startTime = 0;
    };
    static Decision decide(const QJsonValue& reply, quint64 checkedTimeslotId);

    // The prompt itself, laid out and wired; replaces one that is shown.
    void showPrompt(double startTimeMs);
    // Removes the prompt a moment later.
    void hideAlertIfNeed();
    // Lays the prompt out again after the view's width changed.
    void adjustAlertIfNeed();
    void checkAlertDidClick(int tag);
    // Classroom and pre-class pages never carry the prompt.
    static bool notShowUrl(const QUrl& url);
    // Every navigation: a no-prompt page takes the prompt away at once.
    void webViewWillLoadUrl(const QUrl& url);

    ZQCheckAlert* checkAlert() const { return m_checkAlert; }
    quint64 timeslotId() const { return m_timeslotId; }
    quint64 checkedTimeslotId() const;

    // The page-side confirmation: a POST of the body "2" with the token as
    // "Authorization"; the answer's status is left under the key in the
    // script world's table. Every value is written as a JSON string.
    static QString confirmationScript(const QString& url, const QString& token, const QString& resultKey);
    static QString confirmationResultScript(const QString& resultKey);

private:
    void removePrompt();
    void storeCheckedTimeslotId(quint64 timeslotId);
    void confirm(quint64 timeslotId);
    QRect promptFrame() const;

    Host& m_host;
    ZQRequestManager& m_sender;
    const ZQUserManager& m_user;
    QSettings& m_userDefaults;
    Times m_times;
    Clock m_clock;
    ZQTimerSource& m_timers;
    ZQTimer m_checkTimer;
    ZQTimer m_startHide;
    QPointer<ZQCheckAlert> m_checkAlert;
    quint64 m_timeslotId = 0;
    quint64 m_confirmations = 0;
};
