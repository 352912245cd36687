/*
 * Each tick of the check timer requests the user's timeslots and lets decide judge the first entry
 * of the reply. The id to prompt for is kept in m_timeslotId, because the host is handed only the
 * start time and a later click has to know which timeslot it answers. No writes that id to the
 * settings directly, while Yes runs a script in the page and polls for its status before writing.
 * The stored id feeds the next decide, which closes the loop. Prompts leave either after a delay
 * through hideAlertIfNeed or immediately through removePrompt.
 */
#include "ZQTimeslotReminder.h"

#include "http/ZQRequestManager.h"
#include "panels/ZQCheckAlert.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "session/ZQUserManager.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQScriptLiteral.h"
#include "web/timeslots/ZQTimeslotUpdateRequest.h"
#include "web/timeslots/ZQTimeslotsRequest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcTimeslots, "tandeo.timeslots")

quint64 unsignedValue(const QJsonValue& value) {
    // Going through QVariant reads the number 42 and the string "42" alike; a missing or
    // non-numeric value gives 0.
    return value.toVariant().toULongLong();
}

// Puts the widget directly above `below` among its siblings.
void stackDirectlyAbove(QWidget* widget, QWidget* below) {
    QWidget* parent = widget->parentWidget();
    // Stacking order exists only among children of one parent, so without a common parent the
    // widget simply goes on top.
    if (!below || !parent || below->parentWidget() != parent) {
        widget->raise();
        return;
    }
    // Qt keeps child widgets in this list from bottom to top, so the first suitable widget after
    // `below` is the one lying next above it. Restacking reorders the same list, which is why the
    // loop returns right after stackUnder.
    const QObjectList& siblings = parent->children();
    bool passedBelow = false;
    for (QObject* object : siblings) {
        if (object == below) {
            passedBelow = true;
            continue;
        }
        auto* sibling = qobject_cast<QWidget*>(object);
        // Child windows are skipped because they do not take part in the parent's stacking.
        if (passedBelow && sibling && sibling != widget && !sibling->isWindow()) {
            widget->stackUnder(sibling);
            return;
        }
    }
    widget->raise();
}

} // namespace

ZQTimeslotReminder::ZQTimeslotReminder(Host& host, ZQRequestManager& sender, const ZQUserManager& user,
                                       QSettings& userDefaults, Times times, Clock clock, QObject* parent,
                                       ZQTimerSource& timers)
    : QObject(parent)
    , m_host(host)
    , m_sender(sender)
    , m_user(user)
    , m_userDefaults(userDefaults)
    , m_times(times)
    , m_clock(clock ? std::move(clock) : Clock(ZQSystemClock))
    , m_timers(timers)
    , m_checkTimer(timers, this)
    , m_startHide(timers, this) {}

void ZQTimeslotReminder::checkTimeslots() {
    m_checkTimer.start(m_times.checkIntervalMs, true, [this] { checkTimeslotsFired(); });
}

bool ZQTimeslotReminder::notShowUrl(const QUrl& url) {
    // The first test looks at the query and the second at the path: "/page?type=classroom"
    // matches, but "/classroom" without such a query does not.
    return url.query().contains(QLatin1String("classroom")) ||
           url.path().contains(QLatin1String("preview-lesson-teacher"));
}

// Gives 0 when nothing has been stored yet.
quint64 ZQTimeslotReminder::checkedTimeslotId() const {
    return m_userDefaults.value(QLatin1String(ZQUserDefaultsKeys::CheckedTimeslotId), 0).toULongLong();
}

// Only one id is kept, so a new answer replaces the previous one.
void ZQTimeslotReminder::storeCheckedTimeslotId(quint64 timeslotId) {
    m_userDefaults.setValue(QLatin1String(ZQUserDefaultsKeys::CheckedTimeslotId), timeslotId);
}

// Only the first entry is judged, and later ones are ignored even when they would qualify. A reply
// that is not an object gives Nothing, as does a start that has passed or is too far off.
ZQTimeslotReminder::Decision ZQTimeslotReminder::decide(const QJsonValue& reply, quint64 checkedTimeslotId) {
    Decision decision;
    if (!reply.isObject())
        return decision;
    const QJsonObject object = reply.toObject();
    const double now = object.value(QLatin1String("currentTimestamp")).toDouble();
    const QJsonArray timeslots = object.value(QLatin1String("timeslotDtos")).toArray();
    if (timeslots.isEmpty()) {
        decision.kind = Decision::Empty;
        return decision;
    }
    const QJsonObject next = timeslots.first().toObject();
    decision.timeslotId = unsignedValue(next.value(QLatin1String("id")));
    // A missing id reads as 0, which equals the default of an empty store, so such an entry counts
    // as answered and never prompts.
    if (decision.timeslotId == checkedTimeslotId) {
        decision.kind = Decision::AlreadyAnswered;
        return decision;
    }
    decision.startTime = next.value(QLatin1String("startTime")).toDouble();
    // Both ends of the window count. With now at 1000000, a start at 2800000 is exactly 1800000 ms
    // ahead and qualifies, while 2800001 gives Nothing. The reply's own timestamp is used here,
    // not the local clock.
    if (decision.startTime >= now && decision.startTime - now <= PromptWindowMs) {
        decision.kind = next.value(QLatin1String("level")).toInteger() == ConfirmedLevel
                            ? Decision::AlreadyConfirmed
                            : Decision::Prompt;
    }
    return decision;
}

void ZQTimeslotReminder::checkTimeslotsFired() {
    // Checked before the request, so a tick on a no-prompt page costs no network call; the timer
    // keeps running and the next tick tries again.
    if (QWebEngineView* browser = m_host.promptBrowser(); browser && notShowUrl(browser->url()))
        return;
    const quint64 userId = m_user.userId();
    if (userId == 0)
        return;
    m_sender.sendRequest(ZQTimeslotsRequest::requestWithTeacherId(userId), this,
                         [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
                             if (error)
                                 return;
                             // The stored id is read when the reply arrives, so an answer given
                             // while the request was under way is already respected.
                             const Decision decision =
                                 decide(result.value<QJsonValue>(), checkedTimeslotId());
                             switch (decision.kind) {
                             case Decision::Empty:
                                 qCInfo(lcTimeslots).noquote() << QString::fromUtf8("timeslots为空");
                                 break;
                             case Decision::AlreadyAnswered:
                                 qCInfo(lcTimeslots).noquote() << QString::fromUtf8("该timeslot已经弹出过");
                                 break;
                             case Decision::AlreadyConfirmed:
                                 qCInfo(lcTimeslots).noquote() << QString::fromUtf8("该timeslot已经点了yes");
                                 break;
                             case Decision::Prompt:
                                 // Must be set before the host is called, since a click confirms
                                 // or stores whatever id stands here.
                                 m_timeslotId = decision.timeslotId;
                                 m_host.showCheckAlertWithStartTime(decision.startTime);
                                 break;
                             case Decision::Nothing:
                                 break;
                             }
                         });
}

QRect ZQTimeslotReminder::promptFrame() const {
    const QWidget* parent = m_host.promptParent();
    const QSize size = parent ? parent->size() : QSize();
    // In a parent of 1000 by 700 this gives x 20, y 700 - 20 - 124 = 556, width 960 and height
    // 124.
    return QRect(PromptInset, size.height() - PromptInset - PromptHeight, size.width() - 2 * PromptInset,
                 PromptHeight);
}

void ZQTimeslotReminder::showPrompt(double startTimeMs) {
    if (m_checkAlert) {
        m_startHide.stop();
        removePrompt();
    }
    const double untilStart = startTimeMs - double(m_clock());
    // The wait is clamped to what an int timer can hold: a start already past gives 0, so the
    // prompt is taken away shortly after it appears, and a very distant start gives the largest
    // int instead of overflowing.
    m_startHide.start(int(qBound(0.0, untilStart, double(std::numeric_limits<int>::max()))), false,
                      [this] { hideAlertIfNeed(); });

    QWidget* parent = m_host.promptParent();
    if (!parent)
        return;
    auto* alert = new ZQCheckAlert(promptFrame(), parent);
    m_checkAlert = alert;
    stackDirectlyAbove(alert, m_host.promptBrowser());
    alert->setAlertText(ZQLocalize::localizeTips(m_user, QStringLiteral("Tips_Timeslot_Confirm")));
    const std::pair<QPushButton*, int> buttons[] = {{alert->yesButton(), YesTag}, {alert->noButton(), NoTag}};
    for (const auto& [button, tag] : buttons) {
        button->setProperty("tag", tag);
        // The init-capture copies the tag, since C++17 does not let a lambda capture a structured
        // binding directly.
        connect(button, &QPushButton::clicked, this, [this, tag = tag] { checkAlertDidClick(tag); });
    }
    alert->show();
}

void ZQTimeslotReminder::removePrompt() {
    delete m_checkAlert.data();
    m_checkAlert = nullptr;
}

void ZQTimeslotReminder::hideAlertIfNeed() {
    if (!m_checkAlert)
        return;
    QPointer<ZQCheckAlert> alert = m_checkAlert;
    // Deletion is put off because this also runs from a click on one of the alert's own buttons,
    // which must not be destroyed while its signal is being delivered. The wait remembers its own
    // alert, so a prompt that replaced it meanwhile stays.
    m_timers.start(this, m_times.hideDelayMs, false, [this, alert] {
        if (!alert)
            return;
        if (m_checkAlert == alert)
            m_checkAlert = nullptr;
        delete alert.data();
    });
}

void ZQTimeslotReminder::adjustAlertIfNeed() {
    const QWidget* parent = m_host.promptParent();
    if (m_checkAlert && parent && m_checkAlert->width() != parent->width() - 2 * PromptInset)
        m_checkAlert->setGeometry(promptFrame());
}

void ZQTimeslotReminder::checkAlertDidClick(int tag) {
    // Yes leaves the id unstored until the confirmation is accepted, so after a failure a later
    // check can prompt again.
    if (tag == YesTag)
        confirm(m_timeslotId);
    else
        storeCheckedTimeslotId(m_timeslotId);
    hideAlertIfNeed();
}

void ZQTimeslotReminder::webViewWillLoadUrl(const QUrl& url) {
    // A start timer still running needs no stopping here: when it fires, hideAlertIfNeed finds no
    // alert and returns.
    if (notShowUrl(url) && m_checkAlert)
        removePrompt();
}

QString ZQTimeslotReminder::confirmationScript(const QString& url, const QString& token,
                                               const QString& resultKey) {
    // The three values go in through one arg call, which substitutes in a single pass. Chained
    // calls would also replace a "%2" that happens to stand inside the URL. In the script,
    // onloadend fires on success and failure alike, and a request that got no response records
    // status 0.
    return QStringLiteral("(function () {\n"
                          "    var url = %1, token = %2, key = %3;\n"
                          "    var results = window.__zqTimeslotConfirmations = "
                          "window.__zqTimeslotConfirmations || {};\n"
                          "    try {\n"
                          "        var request = new XMLHttpRequest();\n"
                          "        request.open('POST', url, true);\n"
                          "        request.setRequestHeader('Content-type', 'application/json');\n"
                          "        request.setRequestHeader('Authorization', token);\n"
                          "        request.onloadend = function () { results[key] = request.status; };\n"
                          "        request.send('2');\n"
                          "    } catch (e) {\n"
                          "        results[key] = 0;\n"
                          "    }\n"
                          "})();")
        .arg(ZQScriptLiteral::string(url), ZQScriptLiteral::string(token),
             ZQScriptLiteral::string(resultKey));
}

// Yields undefined until the status is recorded, which the poll in confirm takes as not answered
// yet.
QString ZQTimeslotReminder::confirmationResultScript(const QString& resultKey) {
    return QStringLiteral("(window.__zqTimeslotConfirmations || {})[%1]")
        .arg(ZQScriptLiteral::string(resultKey));
}

void ZQTimeslotReminder::confirm(quint64 timeslotId) {
    QWebEngineView* browser = m_host.promptBrowser();
    QPointer<QWebEnginePage> page = browser ? browser->page() : nullptr;
    if (!page)
        return;
    const QString url = ZQTimeslotUpdateRequest(m_user.userId(), timeslotId, QJsonValue()).requestUrl();
    // Each confirmation gets a fresh key, so a late answer to an earlier one is never read as the
    // answer to this one.
    const QString key = QString::number(++m_confirmations);
    // The script runs in a world of its own: the page's scripts neither see
    // the token nor change the request or its recorded answer.
    page->runJavaScript(confirmationScript(url, m_sender.getToken(), key),
                        QWebEngineScript::ApplicationWorld);

    // Shared by the repeating timer and the script callbacks, which may still arrive after confirm
    // has returned or the timer was cancelled.
    struct Wait {
        int polls = 0;
        bool answered = false;
        ZQTimerSource::TimerId poll = 0;
    };
    auto wait = std::make_shared<Wait>();
    // With the defaults this is 60000 / 200 = 300 polls. The inner qMax prevents a division by
    // zero, and the outer one grants at least one poll.
    const int maxPolls = qMax(1, m_times.confirmWaitMs / qMax(1, m_times.confirmPollMs));
    QPointer<ZQTimeslotReminder> self(this);
    wait->poll =
        m_timers.start(this, m_times.confirmPollMs, true, [self, page, wait, key, timeslotId, maxPolls] {
            // Polling ends when the reminder or page is gone, an answer came, or the limit is
            // passed: with 300 polls the 301st firing gives up. Nothing is stored on giving up.
            if (!self || !page || wait->answered || ++wait->polls > maxPolls) {
                if (!wait->answered)
                    qCWarning(lcTimeslots) << "no answer to the confirmation of timeslot" << timeslotId;
                if (self)
                    self->m_timers.cancel(wait->poll);
                return;
            }
            page->runJavaScript(confirmationResultScript(key), QWebEngineScript::ApplicationWorld,
                                [self, wait, timeslotId](const QVariant& status) {
                                    // Script results arrive asynchronously, so several polls may
                                    // be in flight and return the same status; only the first is
                                    // handled. Status 0 is a valid value and passes this test,
                                    // ending below as a refusal.
                                    if (!self || wait->answered || !status.isValid() || status.isNull())
                                        return;
                                    wait->answered = true;
                                    self->m_timers.cancel(wait->poll);
                                    const int code = status.toInt();
                                    if (code >= 200 && code <= 299) {
                                        self->storeCheckedTimeslotId(timeslotId);
                                    } else {
                                        qCWarning(lcTimeslots) << "the confirmation of timeslot" << timeslotId
                                                               << "was refused with status" << code;
                                    }
                                });
        });
}
