/*
 * Turns calls into short strings that a test can compare, in the order they came. Tiles also
 * change their own state on some calls, so the code under test reads back the effect of what it
 * did, while other calls are noted and change nothing. The factory shares ownership of its tiles
 * with its caller, and the layouts recognise those tiles again to log their user ids. The window,
 * session and event recorders work the same way, with answers and tap blocks held in public
 * fields.
 */
#pragma once

// Recording stand-ins for the native classroom window's side: tiles that note
// every call, the factory that makes them, the layouts, and the window's
// delegates.
#include "RecordingLiveKit.h"
#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "classroom-window/services/ZQMVideoLayouts.h"
#include "classroom-window/services/ZQMVideoModeFactory.h"
#include "media/livekit/ZQMAgoraProtocol.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

// A tile that notes each call as "name(arguments)", flags as 0 or 1, and
// answers its queries from fields the test sets.
class RecordingVideoMode : public ZQMVideoMode {

public:
    // The parameters hide the members of the same name here, so the move takes from the parameter;
    // later reads of user mean the member.
    RecordingVideoMode(std::optional<ZQRoomUser> user, qint64 index, bool biunique)
        : user(std::move(user))
        , index(index)
        , biunique(biunique) {}

    // None for an empty seat, for which uid() gives 0 and isTeacher() false.
    std::optional<ZQRoomUser> user;
    qint64 index;
    bool biunique;
    // The window the factory handed the tile.
    ZQMLiveViewDelegate* delegate = nullptr;
    QStringList calls;
    // Moved by setVideoFrame, setVideoFrameForActive and forceSetVideoFrame. The signal variants
    // and resetVideoFrame are noted but leave it where it is.
    QRectF frame{0, 0, 100, 80};
    bool bigMode = false;
    // Follows the layout calls, not onStage(), which is only noted.
    bool staged = false;
    // A new tile is online by signal but not in the media session until onJoined().
    bool signalOnline = true;
    bool liveKitOnline = false;
    // Set by micophoneStateChanged(); muteAudio() and allMicophoneMute() are noted without
    // touching it.
    bool audioMuted = false;
    // Set by mouseStateChanged(), while allMousesProhabit() is only noted.
    bool mouseProhibited = false;
    // What changeVideoCategory() answers, whichever category is asked for.
    qint64 categoryResult = 0;

    quint64 uid() const { return user ? user->userid : 0; }
    // Compares the whole string, arguments included: called("onVideoMuted(1)") does not find
    // "onVideoMuted(0)". It tells neither how often nor when the call came.
    bool called(const QString& call) const { return calls.contains(call); }
    QStringList callsNamed(const QString& name) const {
        QStringList found;
        for (const QString& call : calls) {
            // The bracket ends the name, so "setVideoFrame" does not also gather
            // "setVideoFrameForActive(...)".
            if (call.startsWith(name + QLatin1Char('(')))
                found.append(call);
        }
        return found;
    }

    void enterLiveRoom() override { note("enterLiveRoom()"); }
    void leaveLiveRoom() override { note("leaveLiveRoom()"); }
    void onJoined() override {
        liveKitOnline = true;
        note("onJoined()");
    }
    void onOffline() override {
        liveKitOnline = false;
        note("onOffline()");
    }
    void onVideoMuted(bool muted) override { note(QStringLiteral("onVideoMuted(%1)").arg(int(muted))); }
    void onBecomeActive() override { note("onBecomeActive()"); }
    void onResignActive() override { note("onResignActive()"); }
    // Just the uid is noted; a test that cares about the other values cannot read them from calls.
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override {
        note(QStringLiteral("updateUserStatus(%1)").arg(status.uid));
    }
    void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) override {
        note(QStringLiteral("updateCameraStatus(%1)").arg(status.uid));
    }
    void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) override {
        note(QStringLiteral("updateMicrophoneStatus(%1)").arg(status.uid));
    }
    // Takes the flag without comparing the status's user with the tile's own, so a status sent to
    // the wrong tile shows up in that tile's state.
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) override {
        signalOnline = status.online;
        note(QStringLiteral("updateOnlineStatus(%1)").arg(int(status.online)));
    }
    // The limit is read at once and must not be null. Limited but not fluent gives
    // "updateLimitStatus(1,0)".
    void updateLimitStatus(const std::shared_ptr<ZQJSEquipmentLimitEvent>& limit) override {
        note(QStringLiteral("updateLimitStatus(%1,%2)").arg(int(limit->isLimit)).arg(int(limit->isFluent)));
    }
    void cameraStateChanged(bool closed) override {
        note(QStringLiteral("cameraStateChanged(%1)").arg(int(closed)));
    }
    void micophoneStateChanged(bool muted) override {
        audioMuted = muted;
        note(QStringLiteral("micophoneStateChanged(%1)").arg(int(muted)));
    }
    void mouseStateChanged(bool prohibited) override {
        mouseProhibited = prohibited;
        note(QStringLiteral("mouseStateChanged(%1)").arg(int(prohibited)));
    }
    void classBegin(bool begun) override { note(QStringLiteral("classBegin(%1)").arg(int(begun))); }
    void onStage(bool prohibited, const QString& message) override {
        note(QStringLiteral("onStage(%1,%2)").arg(int(prohibited)).arg(message));
    }
    void lockVideo(bool willGoStage, bool scaleEnable) override {
        note(QStringLiteral("lockVideo(%1,%2)").arg(int(willGoStage)).arg(int(scaleEnable)));
    }
    void refreshStageCount(qint64 count) override {
        note(QStringLiteral("refreshStageCount(%1)").arg(count));
    }
    void startInitialTotalPoint(qint64 totalPoint) override {
        note(QStringLiteral("startInitialTotalPoint(%1)").arg(totalPoint));
    }
    void flipCardBy(qint64 cardId, qint64 totalPoint) override {
        note(QStringLiteral("flipCardBy(%1,%2)").arg(cardId).arg(totalPoint));
    }
    void celebrateForStar(bool positive) override {
        note(QStringLiteral("celebrateForStar(%1)").arg(int(positive)));
    }
    void updateStar() override { note("updateStar()"); }
    void updateVolume(quint64 volume) override { note(QStringLiteral("updateVolume(%1)").arg(volume)); }
    void muteAudio(bool muted) override { note(QStringLiteral("muteAudio(%1)").arg(int(muted))); }
    qint64 changeVideoCategory(qint64 category) override {
        note(QStringLiteral("changeVideoCategory(%1)").arg(category));
        return categoryResult;
    }
    void configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) override {
        note(QStringLiteral("configureVideoEncoder(%1,%2,%3,%4)")
                 .arg(width)
                 .arg(height)
                 .arg(frameRate)
                 .arg(bitRate));
    }
    void restoreVideoEncoderConfigration() override { note("restoreVideoEncoderConfigration()"); }
    // Noted without moving frame, so videoFrame() still answers the rectangle from before.
    void setVideoFrameBySignal(const QRectF& rect) override {
        note(QStringLiteral("setVideoFrameBySignal(%1,%2,%3,%4)")
                 .arg(rect.x())
                 .arg(rect.y())
                 .arg(rect.width())
                 .arg(rect.height()));
    }
    void resetVideoFrameBySignal() override { note("resetVideoFrameBySignal()"); }
    void forceSetVideoFrame(const QRectF& rect) override {
        frame = rect;
        note(QStringLiteral("forceSetVideoFrame(%1,%2,%3,%4)")
                 .arg(rect.x())
                 .arg(rect.y())
                 .arg(rect.width())
                 .arg(rect.height()));
    }
    QRectF videoFrame() const override { return frame; }
    bool isBigVideoMode() const override { return bigMode; }
    // Leaves both big mode and the stage, whereas resetBigMode() leaves big mode alone and keeps
    // the tile staged.
    void resetVideoFrame() override {
        bigMode = false;
        staged = false;
        note("resetVideoFrame()");
    }
    void resetBigMode() override {
        bigMode = false;
        note("resetBigMode()");
    }
    // Moves the tile and keeps its staged flag; setVideoFrameForActive() moves it and puts it on
    // stage.
    void setVideoFrame(const QRectF& rect) override {
        frame = rect;
        note(QStringLiteral("setVideoFrame(%1)").arg(describe(rect)));
    }
    void setVideoFrameForActive(const QRectF& rect) override {
        frame = rect;
        staged = true;
        note(QStringLiteral("setVideoFrameForActive(%1)").arg(describe(rect)));
    }
    // Goes big and on stage together, but keeps frame: working out a new rectangle is left to the
    // layouts.
    void doubleClickToRefreshLayout() override {
        bigMode = true;
        staged = true;
        note("doubleClickToRefreshLayout()");
    }
    bool isOnStage() const override { return staged; }
    // Role 1 is the teacher; an empty seat is not one.
    bool isTeacher() const override { return user && user->role == 1; }
    // Despite the likeness of the names, this one turns big mode on and resetBigMode() turns it
    // off. The staged flag stays as it was.
    void resetToBigMode() override {
        bigMode = true;
        note("resetToBigMode()");
    }
    // index follows the call, so a test can check the final order of the tiles as well as the
    // calls that led to it.
    void adjustFIndex(qint64 newIndex) override {
        index = newIndex;
        note(QStringLiteral("adjustFIndex(%1)").arg(newIndex));
    }
    void retrieveFrame() override { note("retrieveFrame()"); }
    bool isSignalOnline() const override { return signalOnline; }
    bool isLiveKitOnline() const override { return liveKitOnline; }
    bool isAudioMuted() const override { return audioMuted; }
    bool isMouseProhabit() const override { return mouseProhibited; }
    // The ids are joined by spaces: 4 and 7 give "configureStudents(4 7)", and an empty list gives
    // "configureStudents()".
    void configureStudents(const QStringList& uids) override {
        note(QStringLiteral("configureStudents(%1)").arg(uids.join(QLatin1Char(' '))));
    }
    void allMicophoneMute(bool muted) override {
        note(QStringLiteral("allMicophoneMute(%1)").arg(int(muted)));
    }
    void allMousesProhabit(bool prohibited) override {
        note(QStringLiteral("allMousesProhabit(%1)").arg(int(prohibited)));
    }

    // "x,y,w,h" with the figures as they are.
    static QString describe(const QRectF& rect) {
        // The starting frame gives "0,0,100,80": whole figures show no decimal point, while 12.5
        // stays "12.5".
        return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }

private:
    void note(const QString& call) { calls.append(call); }
    // Takes the plain literals, so they need no implicit conversion to QString.
    void note(const char* call) { calls.append(QString::fromLatin1(call)); }
};

// Makes recording tiles and keeps every one it made, in order.
class RecordingVideoModeFactory : public ZQMVideoModeFactory {
public:
    // The tile belongs both to the caller and to made, so a test can still read its calls after
    // the caller has let it go.
    ZQMVideoModePtr modeWithUser(const std::optional<ZQRoomUser>& user,
                                 std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate,
                                 qint64 index, bool biunique) override {
        // A bare pointer, so the factory does not lengthen the session's life. It suits comparison
        // with a session the test itself holds.
        lastLiveKit = liveKit.get();
        auto tile = std::make_shared<RecordingVideoMode>(user, index, biunique);
        tile->delegate = delegate;
        made.append(tile);
        return tile;
    }
    // The last tile made for the user, or none.
    std::shared_ptr<RecordingVideoMode> tileOf(quint64 uid) const {
        // Searched from the newest, so a user whose tile was made again gets the latest one.
        for (auto it = made.crbegin(); it != made.crend(); ++it) {
            // The test for a user matters for uid 0, which an empty seat reports too.
            if ((*it)->user && (*it)->uid() == uid)
                return *it;
        }
        return nullptr;
    }
    // Every seat made without a user, in order, including those the caller has since dropped.
    QList<std::shared_ptr<RecordingVideoMode>> emptySeats() const {
        QList<std::shared_ptr<RecordingVideoMode>> seats;
        for (const auto& tile : made) {
            if (!tile->user)
                seats.append(tile);
        }
        return seats;
    }

    QList<std::shared_ptr<RecordingVideoMode>> made;
    ZQBaseLiveKit* lastLiveKit = nullptr;
};

// Notes each layout pass as "name(uids...)".
class RecordingVideoLayouts : public ZQMVideoLayouts {
public:
    class Grid : public ZQActiveLayoutForBC {
    public:
        // Keeps a reference to the log of the layouts that made it, so it must not be used after
        // they are gone.
        explicit Grid(QStringList& log)
            : m_log(log) {}
        // Tiles 3 and 5 in a region 640 wide give "grid(3 5;640)". The tiles' frames are not
        // touched, here or in the other passes, so a test of layouts sees who was laid out and not
        // where.
        void layoutForNodes(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion) override {
            m_log.append(QStringLiteral("grid(%1;%2)").arg(uids(nodes)).arg(activeRegion.width()));
        }

    private:
        QStringList& m_log;
    };

    // Each grid is new but writes to the same log, so grid passes and the other passes stand in
    // one order.
    std::unique_ptr<ZQActiveLayoutForBC> makeActiveLayoutForBC() override {
        return std::make_unique<Grid>(log);
    }
    // Ends in the stage flag: "allActive(3 5;640;1)" when on stage.
    void allActiveLayout(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion,
                         bool onStage) override {
        log.append(QStringLiteral("allActive(%1;%2;%3)")
                       .arg(uids(nodes))
                       .arg(activeRegion.width())
                       .arg(int(onStage)));
    }
    // The tile clicked comes after the semicolon, as in "doubleClick(3 5;5)".
    void doubleClickLayoutForNodes(const QList<ZQMVideoModePtr>& nodes,
                                   const ZQMVideoModePtr& videoModel) override {
        log.append(QStringLiteral("doubleClick(%1;%2)").arg(uids(nodes)).arg(uidOf(videoModel)));
    }

    // A null pointer or a tile of another type fails the cast and gives 0, the same as an empty
    // seat.
    static quint64 uidOf(const ZQMVideoModePtr& node) {
        const auto tile = std::dynamic_pointer_cast<RecordingVideoMode>(node);
        return tile ? tile->uid() : 0;
    }
    // Empty seats keep their place as 0, so a seat between users 3 and 5 reads "3 0 5".
    static QString uids(const QList<ZQMVideoModePtr>& nodes) {
        QStringList list;
        for (const ZQMVideoModePtr& node : nodes)
            list.append(QString::number(uidOf(node)));
        return list.join(QLatin1Char(' '));
    }

    QStringList log;
};

// The window's delegates: notes each call and answers the drag record the
// test sets; a tap block shown is kept for the test to tap.
class RecordingClassroomWindow : public QObject, public ZQMLiveViewDelegate, public ZQClassRoomAlertDelegate {

public:
    // One list for both delegates, so the order between their calls can be checked too.
    QStringList calls;
    std::optional<ZQMOfflineUserFrame> drag;
    // Replaced by each showToast() and showConfirm(), whether or not the earlier one was tapped.
    TapBlock lastTap;

    // A value that is not an array turns into an empty one and is noted as "[]". The compact form
    // has no spaces or line breaks, so expected strings must have none either.
    void recieveRemoteMessages(const QJsonValue& messages) override {
        calls.append(
            QStringLiteral("recieveRemoteMessages(%1)")
                .arg(QString::fromUtf8(QJsonDocument(messages.toArray()).toJson(QJsonDocument::Compact))));
    }
    void refreshRecieveStarCardId(qint64 cardId, qint64 totalCard) override {
        calls.append(QStringLiteral("refreshRecieveStarCardId(%1,%2)").arg(cardId).arg(totalCard));
    }
    void startInitialCards(const QJsonArray& cards) override {
        calls.append(QStringLiteral("startInitialCards(%1)")
                         .arg(QString::fromUtf8(QJsonDocument(cards).toJson(QJsonDocument::Compact))));
    }
    void reportVideoQulity(bool limited, bool fluent) override {
        calls.append(QStringLiteral("reportVideoQulity(%1,%2)").arg(int(limited)).arg(int(fluent)));
    }
    std::optional<ZQMOfflineUserFrame> offlineUserFrame() const override { return drag; }

    void showTips(const QString& text, qint64 type) override {
        calls.append(QStringLiteral("showTips(%1,%2)").arg(text).arg(type));
    }
    // The buttons are joined by a bar, as in "showToast(Hi,3000,Yes|No)". The message is left out
    // of the note.
    void showToast(const QString& text, qint64 durationMs, const QString& message, const QStringList& buttons,
                   const TapBlock& tapBlock) override {
        Q_UNUSED(message)
        lastTap = tapBlock;
        calls.append(QStringLiteral("showToast(%1,%2,%3)")
                         .arg(text)
                         .arg(durationMs)
                         .arg(buttons.join(QLatin1Char('|'))));
    }
    void showHelp() override { calls.append(QStringLiteral("showHelp()")); }
    // Nothing is answered here: the code under test goes on only when the test calls lastTap.
    void showConfirm(const QString& text, const QStringList& buttons, const TapBlock& tapBlock) override {
        lastTap = tapBlock;
        calls.append(QStringLiteral("showConfirm(%1,%2)").arg(text).arg(buttons.join(QLatin1Char('|'))));
    }
};

// A recording session that also takes the window and device changes by id,
// as the native classroom's adapters do; the changes answer changeResult.
class RecordingNativeLiveKit : public RecordingLiveKit, public ZQMAgoraProtocol {
public:
    using RecordingLiveKit::RecordingLiveKit;
    qint64 changeSpeakerBy(const QString& deviceId) override { return change("changeSpeakerBy", deviceId); }
    qint64 changeMicophoneBy(const QString& deviceId) override {
        return change("changeMicophoneBy", deviceId);
    }
    qint64 changeCameraBy(const QString& deviceId) override { return change("changeCameraBy", deviceId); }

    // One answer for speaker, microphone and camera; a test that wants them to differ sets it
    // between the calls.
    qint64 changeResult = 0;

private:
    qint64 change(const char* name, const QString& deviceId) {
        // The list is inherited, so device changes stand in order with the session's other calls.
        // Both texts go in with a single arg call, so a percent sign in a device id is not taken
        // for a place to fill.
        calls << QStringLiteral("%1(%2)").arg(QLatin1String(name), deviceId);
        return changeResult;
    }
};

// An event centre that keeps the events it is asked to send instead of sending them.
class PageEventRecorder : public ZQJSEventCenter {
public:
    // On a bridge, what the page sends reaches the handlers registered here;
    // what is sent to the page is kept all the same.
    explicit PageEventRecorder(QObject* bridge = nullptr)
        : ZQJSEventCenter(bridge) {}
    // Does not call the base class, so nothing is sent on. The event is used at once and must not
    // be null.
    void sendJSEvent(const ZQJSBridgeEventPtr& event) override {
        // Encoded before it is kept, so a test reads the event in its encoded state.
        event->encodeParams();
        sent << event;
    }
    // The events sent so far with the wire name, emptied of nothing.
    QList<ZQJSBridgeEventPtr> named(const QString& name) const {
        // Holds the same event pointers as sent, in the order of sending; a name that was not sent
        // gives an empty list.
        QList<ZQJSBridgeEventPtr> found;
        for (const ZQJSBridgeEventPtr& event : sent) {
            if (event->eventName == name)
                found << event;
        }
        return found;
    }
    // An event sent twice is listed twice, so the result shows order and number.
    QStringList names() const {
        QStringList list;
        for (const ZQJSBridgeEventPtr& event : sent)
            list << event->eventName;
        return list;
    }

    // Grows until the test clears it, which lets a test look at one step alone.
    QList<ZQJSBridgeEventPtr> sent;
};
