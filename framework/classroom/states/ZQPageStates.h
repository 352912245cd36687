#pragma once

#include "ZQBaseState.h"

// The web classroom page: it knows its classroom.
class ZQClassRoomState : public ZQBaseState {
    Q_OBJECT
public:
    ZQClassRoomState(const QString& url, QWebEngineView* webView, ZQWebViewJavascriptBridge* bridge,
                     const ZQStateContext& context, bool isReload, QObject* parent = nullptr);

    bool isClassroom() const override { return true; }
    // The "classroom_id" query item of the page's URL.
    QString roomId() const override { return m_roomId; }
    bool isReload() const { return m_isReload; }

private:
    QString m_roomId;
    bool m_isReload;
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

// The teacher's pre-class page.
class ZQClassPreTestState : public ZQBaseState {
    Q_OBJECT
public:
    using ZQBaseState::ZQBaseState;
};
