/*
 * Runs the pre-class test when its page asks for one and reports the outcome. The page's event
 * starts a manager with a set of tasks; when they complete, onResult builds one body from the
 * results and uses it for the upload, the QoS record and the answer to the page. The latest event
 * is kept in m_event so that other records can carry its classroom id.
 */
#include "ZQPageStates.h"

#include "http/ZQRequestManager.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/preclass/ZQPreClassTestContext.h"
#include "network/preclass/ZQPreClassTestManager.h"
#include "network/preclass/ZQPreClassTestTasks.h"
#include "network/preclass/ZQPreClassTestUploadRequest.h"
#include "network/preclass/ZQPreClassTestValues.h"
#include "network/qos/ZQQosContext.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/preclass/ZQPreClassTestEvent.h"

#include <QDateTime>
#include <QJsonObject>

ZQClassPreTestState::~ZQClassPreTestState() = default;

void ZQClassPreTestState::onWillSetActive() {
    ZQBaseState::onWillSetActive();
    registerJSEvent<ZQPreClassTestEvent>(
        [this](const std::shared_ptr<ZQPreClassTestEvent>& event) { runPreClassTest(event); });
}

void ZQClassPreTestState::onKillActive() {
    ZQBaseState::onKillActive();
    unRegisterJSEvent<ZQPreClassTestEvent>();
}

void ZQClassPreTestState::recordQoSEvent(const QString& subEvent, const QVariantMap& params) {
    QVariantMap filed = params;
    // Before the first test there is no event and the record passes unchanged. Afterwards a
    // non-empty classroom id replaces any "classroom_id" the caller supplied.
    if (m_event && !m_event->classroomId.isEmpty())
        filed.insert(QStringLiteral("classroom_id"), m_event->classroomId);
    ZQBaseState::recordQoSEvent(subEvent, filed);
}

void ZQClassPreTestState::runPreClassTest(const std::shared_ptr<ZQPreClassTestEvent>& event) {
    const ZQPreClassTestContext& test = context().preClassTest;
    m_event = event;
    // Each request gets a new manager, which takes the place of the previous one in m_manager.
    m_manager = ZQPreClassTestManager::manager(test.times.runMs, test.timers);
    m_manager->addPreClassTestTask(ZQPreClassTestTasks::courseware(test, event->url));
    for (const ZQPreClassTestTasks::TaskPtr& task : ZQPreClassTestTasks::machineAndNetwork(test))
        m_manager->addPreClassTestTask(task);
    QPointer<ZQClassPreTestState> self(this);
    // The callback captures its own event instead of reading m_event, which a later request
    // overwrites, so a result is answered to the request that started it.
    m_manager->allTaskCompletedNotify([self, event](QVariantMap result) {
        if (self)
            self->onResult(event, std::move(result));
    });
}

QVariantMap ZQClassPreTestState::uploadBody(QVariantMap result, const ZQPreClassTestEvent& event) {
    // The figure the platform expects of this client in place of a measured one.
    result.insert(QStringLiteral("memoryUsage"), QStringLiteral("30%"));
    result.insert(QStringLiteral("accountId"), event.uid);
    // An empty classroom id is sent as the number 0, not as an empty string.
    result.insert(QStringLiteral("classroomId"),
                  event.classroomId.isEmpty() ? QVariant(0) : QVariant(event.classroomId));
    result.insert(QStringLiteral("clientType"), QStringLiteral("Mac"));
    result.insert(QStringLiteral("tandeoAppVersion"), ZQDeviceInfo::appVersionString());
    return result;
}

QJsonObject ZQClassPreTestState::qosFields(const QVariantMap& body, qint64 eventTime) {
    // Missing keys become empty text here, so the conversions below have to cope with that. The
    // CPU figure is a percentage turned into a fraction: 25 is recorded as 0.25. Free disk space
    // that yields no integer is recorded as 0.
    auto text = [&](const char* key) { return body.value(QLatin1String(key)).toString(); };
    return {
        {QStringLiteral("event"), QStringLiteral("APPLICATION")},
        {QStringLiteral("sub_event"), QStringLiteral("PRE_CLASS_TEST")},
        {QStringLiteral("event_type"), QStringLiteral("APPLICATION")},
        {QStringLiteral("speed"), ZQPreClassTestValues::floatValue(text("speed"))},
        {QStringLiteral("cpuUsage"), ZQPreClassTestValues::floatValue(text("cpuUsage")) / 100},
        {QStringLiteral("memoryUsage"), QStringLiteral("30%")},
        {QStringLiteral("diskFree"), ZQRequest::integerValue(QJsonValue(text("diskFree"))).value_or(0)},
        {QStringLiteral("client_type"), QStringLiteral("Mac")},
        {QStringLiteral("user_id"), QJsonValue::fromVariant(body.value(QStringLiteral("accountId")))},
        {QStringLiteral("event_time"), eventTime},
    };
}

void ZQClassPreTestState::onResult(const std::shared_ptr<ZQPreClassTestEvent>& event, QVariantMap result) {
    const QVariantMap body = uploadBody(std::move(result), *event);
    auto request = ZQPreClassTestUploadRequest::requestWithClassroomId(event->classroomId, body);
    // The reply handler captures the event and the body but not the state, so it touches no member
    // of it.
    context().preClassTest.sender.sendRequest(
        request, this, [event, body](const QVariant& response, const std::optional<ZQRequestError>& error) {
            QJsonObject answer = QJsonObject::fromVariantMap(body);
            const QJsonObject reply = response.value<QJsonValue>().toObject();
            const QString timestamp = QStringLiteral("timestamp");
            // The platform's timestamp is used when the upload succeeded and the reply has one.
            // Otherwise the local clock is used, in seconds: 1500 ms becomes 1.5. A failed upload
            // therefore still gets the page its answer.
            answer.insert(QStringLiteral("creattime"),
                          !error && reply.contains(timestamp)
                              ? reply.value(timestamp)
                              : QJsonValue(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0));
            ZQJSEventAnswer::answer(*event, answer);
        });
    // Recorded without waiting for the upload's reply, so the record does not depend on whether
    // the upload succeeds.
    context().qos.recordEvent(
        ZQSQosEvent::initEventForPreClassTest(qosFields(body, context().qos.context().timestamp())));
}
