#pragma once

#include "ZQBaseState.h"

#include <QVariantMap>
#include <memory>

class ZQPreClassTestEvent;
class ZQPreClassTestManager;
class ZQRoomInfoCollectSchedule;

// The web classroom page: it knows its classroom, and collects the room's
// information a while after the page has entered the room.
class ZQClassRoomState : public ZQBaseState {
    Q_OBJECT
public:
    ZQClassRoomState(const QString& url, QWebEngineView* webView, ZQWebViewJavascriptBridge* bridge,
                     const ZQStateContext& context, bool isReload, QObject* parent = nullptr);
    ~ZQClassRoomState() override;

    bool isClassroom() const override { return true; }
    // The "classroom_id" query item of the page's URL.
    QString roomId() const override { return m_roomId; }
    bool isReload() const { return m_isReload; }

    // Registers "enterRoom".
    void onWillSetActive() override;
    void onKillActive() override;

    ZQRoomInfoCollectSchedule& roomInfo() const { return *m_roomInfo; }

private:
    QString m_roomId;
    bool m_isReload;
    std::unique_ptr<ZQRoomInfoCollectSchedule> m_roomInfo;
};

// The device-test pages of a student.
class ZQStudentItTestState : public ZQBaseState {
    Q_OBJECT
public:
    using ZQBaseState::ZQBaseState;

    // The device-test state of the role: a teacher's for a teacher, else a student's.
    static std::unique_ptr<ZQBaseState> makeForRole(bool isTeacher, const QString& url,
                                                    QWebEngineView* webView,
                                                    ZQWebViewJavascriptBridge* bridge,
                                                    const ZQStateContext& context);
};

// The device-test pages of a teacher.
class ZQTeacherItTestState : public ZQStudentItTestState {
    Q_OBJECT
public:
    using ZQStudentItTestState::ZQStudentItTestState;
};

// The student's home page.
class ZQStudentHomeState : public ZQStudentItTestState {
    Q_OBJECT
public:
    using ZQStudentItTestState::ZQStudentItTestState;
};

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
