#pragma once

#include "ZQBaseState.h"
#include "ZQClassRoomState.h"
#include "ZQStudentHomeState.h"
#include "ZQStudentItTestState.h"
#include "ZQTeacherItTestState.h"

#include <QVariantMap>
#include <memory>

class ZQPreClassTestEvent;
class ZQPreClassTestManager;

// The teacher's pre-class page: on "preClassTest" it runs the pre-class test,
// uploads the result, records it for QoS and answers the page with the result
// and the upload's time.
class ZQClassPreTestState : public ZQBaseState {
    Q_OBJECT
public:
    using ZQBaseState::ZQBaseState;
    ~ZQClassPreTestState() override;

    // Registers "preClassTest".
    void onWillSetActive() override;
    void onKillActive() override;
    // The base's record, filed under the classroom of the page's latest
    // request when it named one.
    void recordQoSEvent(const QString& subEvent, const QVariantMap& params) override;

    // A new run for the event, replacing any earlier one.
    void runPreClassTest(const std::shared_ptr<ZQPreClassTestEvent>& event);
    std::shared_ptr<ZQPreClassTestManager> preClassTestManager() const { return m_manager; }

    // The result as it is uploaded: the run's figures with the page's user and
    // classroom (0 when the page gave none), the client and its version.
    static QVariantMap uploadBody(QVariantMap result, const ZQPreClassTestEvent& event);
    // The fields of the QoS record of an uploaded result.
    static QJsonObject qosFields(const QVariantMap& body, qint64 eventTime);

private:
    void onResult(const std::shared_ptr<ZQPreClassTestEvent>& event, QVariantMap result);

    std::shared_ptr<ZQPreClassTestEvent> m_event;
    std::shared_ptr<ZQPreClassTestManager> m_manager;
};
