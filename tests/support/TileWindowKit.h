#pragma once

// The tiles of the native classroom over a test environment: the real tile
// factory with its services, a window that holds the tiles' parent view and
// notes what the tiles ask of it, and a recording media session.
#include "ClassRoomTestSupport.h"
#include "ManualTimerSource.h"
#include "NativeClassroomFakes.h"
#include "TestSupport.h"
#include "classroom-window/tiles/modes/ZQMBaseVideoMode.h"
#include "classroom-window/tiles/modes/ZQMTileFactory.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QWidget>

namespace TileWindowKit {

// A classroom window for tiles: a flipped parent view 1280 × 800 with a
// courseware view, the slots one above the other down the left edge, the
// stage region, and every call a tile makes noted in `calls` (page events in
// `events` as their JSON).
class Window : public RecordingClassroomWindow {
public:
    static constexpr double SlotWidth = 168;
    static constexpr double SlotHeight = 126;

    Window() {
        parent.resize(1280, 800);
        parent.setProperty("flipped", true);
        ppt = new QWidget(&parent);
        ppt->setObjectName(QStringLiteral("ppt"));
        ppt->setGeometry(200, 40, 1000, 700);
    }

    static QRectF slot(quint64 index) {
        return QRectF(10, 40 + 130.0 * double(index), SlotWidth, SlotHeight);
    }

    QWidget* viewParent() const override { return hasParent ? const_cast<QWidget*>(&parent) : nullptr; }
    QWidget* pptViewOfSuperView() const override { return ppt; }
    bool isClassBegan() const override { return began; }
    QRectF frameAtIndex(quint64 index) const override { return slot(index); }
    QRectF frameOfActiveRegion() const override { return region; }
    std::optional<QRectF> getPPTWebViewFrame() const override { return region; }
    void contentViewAtIndex(quint64 index, const ZQRoomUser& user, const QRectF& rect) override {
        calls << QStringLiteral("contentViewAtIndex(%1,%2,%3)")
                     .arg(index)
                     .arg(user.userid)
                     .arg(RecordingVideoMode::describe(rect));
    }
    void videoViewTouchesBegan(QWidget*, const QPointF&, quint64, const ZQRoomUser& user,
                               bool isEmbed) override {
        calls << QStringLiteral("touchesBegan(%1,%2)").arg(user.userid).arg(int(isEmbed));
    }
    void videoViewTouchesMove(QWidget*, const QPointF&, quint64, const ZQRoomUser& user) override {
        calls << QStringLiteral("touchesMove(%1)").arg(user.userid);
    }
    void videoViewTouchesEnd(QWidget*, const QPointF&, quint64, const ZQRoomUser& user) override {
        calls << QStringLiteral("touchesEnd(%1)").arg(user.userid);
    }
    void videoViewDoubleClick(QWidget*, const QPointF&, quint64, const ZQRoomUser& user) override {
        calls << QStringLiteral("doubleClick(%1)").arg(user.userid);
    }
    void sendJSEvent(const ZQJSBridgeEventPtr& event) override {
        event->encodeParams();
        // The window stamps the time as it sends; the tiles leave it out.
        QJsonValue params = event->params;
        if (params.isObject()) {
            QJsonObject fields = params.toObject();
            fields.remove(QStringLiteral("timestamp"));
            params = fields;
        }
        const QJsonObject message{{QStringLiteral("name"), event->eventName},
                                  {QStringLiteral("params"), params}};
        events << QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }
    void allStudentsOnStage(bool onStage) override {
        calls << QStringLiteral("allStudentsOnStage(%1)").arg(int(onStage));
    }
    void doubleClickToRefreshLayout(const ZQMVideoModePtr& tile) override {
        calls << QStringLiteral("doubleClickToRefreshLayout(%1)").arg(tile ? 1 : 0);
    }
    void showAlertWithTips(const QString& message, const QStringList& buttons) override {
        calls << QStringLiteral("showAlertWithTips(%1,%2)").arg(message, buttons.join(QLatin1Char('|')));
    }
    void sendStarToStudentWithUserName(const QString& userName, quint64 uid) override {
        calls << QStringLiteral("sendStar(%1,%2)").arg(userName).arg(uid);
    }
    void showMediaTips(bool show) override { mediaTips << show; }

    // The calls whose text starts with the name.
    QStringList named(const QString& name) const {
        QStringList found;
        for (const QString& call : calls) {
            if (call.startsWith(name))
                found << call;
        }
        return found;
    }

    QWidget parent;
    QWidget* ppt;
    bool hasParent = true;
    bool began = true;
    QRectF region{200, 40, 800, 600};
    QStringList events;
    QList<bool> mediaTips;
};

// The real tile factory for a viewer of the given id and role, with a
// recording Agora-typed session and a record clock the test moves.
class Tiles {
public:
    explicit Tiles(ZQTestEnvironment& environment)
        : env(environment) {
        room.classroom.setClassroomId(QStringLiteral("room-9"));
        room.classroom.setGlobalScreenRadio(1.0);
        room.classroom.setLocalLasMics(true);
    }

    void viewAs(quint64 uid, bool teacher) {
        env.login(uid, teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
    }

    ZQMVideoModeServices services() {
        return {env.user,          room.classroom, env.notifications,      env.userDefaults,     env.qos,
                room.displaySleep, timers,         [this] { return now; }, [] { return 2560.0; }};
    }

    static ZQRoomUser user(quint64 uid, quint64 role, const QString& name = QStringLiteral("Ben"),
                           qint64 pen = 1) {
        ZQRoomUser made;
        made.userid = uid;
        made.role = role;
        made.username = name;
        made.penIndex = pen;
        return made;
    }

    // A tile made by the factory for the user (none: an empty seat) at the index.
    template <class Mode = ZQMBaseVideoMode>
    std::shared_ptr<Mode> make(const std::optional<ZQRoomUser>& user, quint64 index = 1,
                               bool biunique = false) {
        ZQMTileFactory factory(services());
        return std::dynamic_pointer_cast<Mode>(
            factory.modeWithUser(user, kit, &window, qint64(index), biunique));
    }

    ZQTestEnvironment& env;
    ClassRoomTestServices room{env};
    ManualTimerSource timers;
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    std::shared_ptr<RecordingNativeLiveKit> kit =
        std::make_shared<RecordingNativeLiveKit>(1, 1, room.qosServices(), env.notifications);
    Window window;
};

} // namespace TileWindowKit
