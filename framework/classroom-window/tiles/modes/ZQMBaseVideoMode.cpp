/*
 * Drives one participant's video tile: media room callbacks, page reports and commands become bits
 * in three masks (command, state, status), and the changed mask goes to the tile's view centre.
 * Reports about the participant go to the live node first, when there is one, and then to the
 * views. The view centre is built on first use; setUp places it in the window and shows the
 * starting masks, pen included. Big mode is a flag paired with a stored record for the classroom
 * and user. Layout rectangles come from the window delegate, and steps that need it are skipped
 * when it is absent.
 */
#include "ZQMBaseVideoMode.h"

#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "classroom/context/ZQClassroomContext.h"
#include "classroom/records/ZQBigModeStrategy.h"
#include "classroom/records/ZQRecorderContext.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "media/nodes/native/ZQMLiveNodeProtocol.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "ui/ZQControlHelpers.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace {

// The command, state and status bits of operations 1 to 6.
constexpr std::array<quint64, 6> CommandBits{2, 4, 8, 1, 16, 32};
// Operations 4 and 5 share state bit 8, so whichever of them was called last decides that bit.
constexpr std::array<quint64, 6> StateBits{4, 1, 32, 8, 8, 64};
// Zero means the operation has no status bit; excuteOperation then leaves the status mask and its
// views alone.
constexpr std::array<quint64, 6> StatusBits{4, 0, 0, 0, 0, 0};

quint64 changed(quint64 mask, quint64 bit, bool set) {
    return set ? (mask | bit) : (mask & ~bit);
}

} // namespace

// The delegate is kept only if it is also a QObject, since m_delegateOwner decides whether the raw
// pointers may be used; a plain object counts as no delegate. The initialisers of m_delegate and
// m_alerts read m_delegateOwner, so it has to be declared before them. m_alerts stays null for a
// window that does not implement the alert interface.
ZQMBaseVideoMode::ZQMBaseVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                                   std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate,
                                   quint64 index)
    : m_services(std::move(services))
    , m_user(std::move(user))
    , m_liveKit(std::move(liveKit))
    , m_delegateOwner(dynamic_cast<QObject*>(delegate))
    , m_delegate(m_delegateOwner ? delegate : nullptr)
    , m_alerts(m_delegateOwner ? dynamic_cast<ZQClassRoomAlertDelegate*>(delegate) : nullptr)
    , m_index(index) {}

// Tests the member rather than calling uiCenter(), which would build a view centre just to tear it
// down.
ZQMBaseVideoMode::~ZQMBaseVideoMode() {
    if (m_uiCenter)
        m_uiCenter->cleanSubViews();
}

void ZQMBaseVideoMode::setUp() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    configureViews();
    didConfigureViews();
}

// Callers ask again for each use and test the answer, instead of keeping the pointer across calls.
ZQMLiveViewDelegate* ZQMBaseVideoMode::delegate() const {
    return m_delegateOwner ? m_delegate : nullptr;
}

ZQClassRoomAlertDelegate* ZQMBaseVideoMode::alertDelegate() const {
    return m_delegateOwner ? m_alerts : nullptr;
}

// Null unless a shared_ptr owns the tile, and so also null inside the constructor and the
// destructor.
ZQMVideoModePtr ZQMBaseVideoMode::selfPointer() {
    return weak_from_this().lock();
}

// Asks about the user of the services, the one looking at the window; isTeacher() reads the role
// of the tile's own participant.
bool ZQMBaseVideoMode::viewerIsTeacher() const {
    return m_services.user.isTeacher();
}

qint64 ZQMBaseVideoMode::currentSDKType() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_liveKit ? m_liveKit->currentSDKType() : 0;
}

// The SDK type is handed over once, at creation, and is 0 without a live kit. m_uiCenter is null
// until the first call here, which is why the const readers below test it themselves.
ZMKVideoUICenter& ZQMBaseVideoMode::uiCenter() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_uiCenter) {
        m_uiCenter = makeUICenter();
        m_uiCenter->setSdkType(quint64(currentSDKType()));
    }
    return *m_uiCenter;
}

std::unique_ptr<ZMKVideoUICenter> ZQMBaseVideoMode::makeUICenter() {
    return std::make_unique<ZMKVideoUICenter>(m_services.views(), std::nullopt, false, nullptr);
}

// Without a window the views get no parent or slot, but the masks and the pen are still applied.
// Each mask is pushed whole, so bits changed before setUp show as well. A tile without a user gets
// pen 0.
void ZQMBaseVideoMode::configureViews() {
    if (ZQMLiveViewDelegate* window = delegate()) {
        const QRectF slot = window->frameAtIndex(m_index);
        if (QWidget* parent = window->viewParent())
            uiCenter().setupView(parent, slot);
        uiCenter().setPptView(window->pptViewOfSuperView());
    }
    uiCenter().refreshStatusBy(m_status);
    uiCenter().refreshStateBy(m_state);
    uiCenter().refreshCommandBy(m_cmdState);
    showPenByIndex(m_user ? m_user->penIndex : 0);
}

// ---- the masks

bool ZQMBaseVideoMode::excuteOperation(qint64 operation, bool revert) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (operation < CameraOperation || operation > AllOnStageOperation)
        return false;
    // Operations count from 1 and the tables from 0; the range check above keeps the index within
    // their six entries.
    const size_t at = size_t(operation - 1);
    // revert is the off side: the command bit goes, the state bit comes.
    resultOfRefreshCommandViewBy(CommandBits[at], revert);
    // The state and status helpers get the negated flag because their bits mean "off". Operation 1
    // with revert true clears command bit 2 and sets state bit 4 and status bit 4; with revert
    // false it does the reverse.
    resultOfRefreshStateViewBy(StateBits[at], !revert);
    if (StatusBits[at])
        resultOfRefreshStatusViewBy(StatusBits[at], !revert);
    // An operation out of range also returns false, so false alone does not tell a caller that the
    // operation was applied.
    return revert;
}

// Stores the new mask before returning it, so each call builds on the last. Revert clears the bit:
// from status 4, bit 4 with revert true gives 0, and with revert false stays 4. stateAfter and
// cmdStateAfter follow the same rule on their own masks.
quint64 ZQMBaseVideoMode::statusAfter(quint64 bit, bool revert) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_status = changed(m_status, bit, !revert);
    return m_status;
}

quint64 ZQMBaseVideoMode::stateAfter(quint64 bit, bool revert) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_state = changed(m_state, bit, !revert);
    return m_state;
}

quint64 ZQMBaseVideoMode::cmdStateAfter(quint64 bit, bool revert) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_cmdState = changed(m_cmdState, bit, !revert);
    return m_cmdState;
}

// The views receive the complete mask, not the single bit, so the bits set earlier survive the
// refresh. The return value just echoes revert. The state and status versions work alike.
bool ZQMBaseVideoMode::resultOfRefreshCommandViewBy(quint64 bit, bool revert) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().refreshCommandBy(cmdStateAfter(bit, revert));
    return revert;
}

bool ZQMBaseVideoMode::resultOfRefreshStateViewBy(quint64 bit, bool revert) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().refreshStateBy(stateAfter(bit, revert));
    return revert;
}

bool ZQMBaseVideoMode::resultOfRefreshStatusViewBy(quint64 bit, bool revert) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().refreshStatusBy(statusAfter(bit, revert));
    return revert;
}

// ---- helpers

void ZQMBaseVideoMode::retrieveFrame_Imp(bool containVideo) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveViewDelegate* window = delegate())
        uiCenter().updateLayout(window->frameAtIndex(m_index), containVideo);
}

// Index 0 is the teacher's brush and 1 to 5 the coloured ones; a negative index or one from 6 up
// falls back to pink.
QString ZQMBaseVideoMode::penImageName(qint64 penIndex) {
    static const QStringList names{QStringLiteral("brush_teacher"), QStringLiteral("brush_blue"),
                                   QStringLiteral("brush_yellow"),  QStringLiteral("brush_green"),
                                   QStringLiteral("brush_purple"),  QStringLiteral("brush_orange")};
    return penIndex >= 0 && penIndex < names.size() ? names.at(penIndex) : QStringLiteral("brush_pink");
}

void ZQMBaseVideoMode::showPenByIndex(qint64 penIndex) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().showPen(Math::imageByName(penImageName(penIndex), ZQBundle::framework()));
}

// A type not in the table, such as 8, gives an empty URL, which flipCardBy passes on together with
// the point total. The qrc: scheme is needed because this is a URL; the sound paths in
// celebrateForStar are file names and use the ":/" form.
QUrl ZQMBaseVideoMode::cardURL(qint64 cardType) {
    static const QHash<qint64, QString> cards{
        {1, QStringLiteral("card_help")},          {2, QStringLiteral("card_positive")},
        {3, QStringLiteral("card_cooperate")},     {4, QStringLiteral("card_creative")},
        {5, QStringLiteral("card_honor")},         {6, QStringLiteral("card_leave")},
        {7, QStringLiteral("card_disturb_class")}, {9, QStringLiteral("card_time")}};
    const auto found = cards.constFind(cardType);
    if (found == cards.constEnd())
        return QUrl();
    return QUrl(QStringLiteral("qrc:/tandeo/images/%1.apng").arg(found.value()));
}

void ZQMBaseVideoMode::sendJSEvent(const ZQJSBridgeEventPtr& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveViewDelegate* window = delegate())
        window->sendJSEvent(event);
}

void ZQMBaseVideoMode::showTips(const QString& text, qint64 type) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQClassRoomAlertDelegate* alerts = alertDelegate())
        alerts->showTips(text, type);
}

void ZQMBaseVideoMode::showToast(const QString& message) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQClassRoomAlertDelegate* alerts = alertDelegate())
        alerts->showToast(QString(), 5, message, {}, nullptr);
}

void ZQMBaseVideoMode::hideCommand() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().hideCommandView();
}

void ZQMBaseVideoMode::muteVideo(bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->muteVideo(muted);
}

// ---- media room

void ZQMBaseVideoMode::enterLiveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->enterLiveRoomWithCavas(uiCenter().videoCanvas());
}

void ZQMBaseVideoMode::leaveLiveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->leaveLiveRoom();
    // Runs even without a node. The false matches what updateOnlineStatus passes for a user who is
    // offline.
    refreshStatusViewBy(StatusAbsent, false);
}

// The node learns of the join before it is asked to adjust its video state, and the views follow
// last. They are told even when there is no node.
void ZQMBaseVideoMode::onJoined() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node()) {
        participant->onJoined();
        participant->changeVideoStateIfNeed();
    }
    uiCenter().userJoined(true, isAbsent());
}

void ZQMBaseVideoMode::onOffline() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->onOffline();
    uiCenter().userJoined(false, isAbsent());
}

void ZQMBaseVideoMode::onVideoMuted(bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->onVideoMuted(muted);
    // Muted is passed as revert, the off side: a muted camera loses its command bit and gains its
    // state and status bits. updateCameraStatus takes the same path, so both sources write the
    // same bits and the later report wins.
    excuteOperation(CameraOperation, muted);
}

void ZQMBaseVideoMode::onBecomeActive() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->onBecomeActive();
}

void ZQMBaseVideoMode::onResignActive() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->onResignActive();
}

// ---- what the page reports

void ZQMBaseVideoMode::updateUserStatus(const ZQJSBridgeUserStatus& status) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->updateUserStatus(status);
}

void ZQMBaseVideoMode::updateCameraStatus(const ZQJSBridgeDeviceStatus& status) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->updateCameraStatus(status);
    excuteOperation(CameraOperation, status.mute);
}

void ZQMBaseVideoMode::updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->updateMicrophoneStatus(status);
    excuteOperation(MicrophoneOperation, status.mute);
}

void ZQMBaseVideoMode::updateOnlineStatus(const ZQJSBridgeOnlineUser& status) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->updateOnlineStatus(status);
    refreshStatusViewBy(StatusAbsent, status.online);
}

// The limit is dereferenced for the node, so a null event is dropped here, as is an event for a
// tile without a node.
void ZQMBaseVideoMode::updateLimitStatus(const std::shared_ptr<ZQJSEquipmentLimitEvent>& limit) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQMLiveNodeProtocol* participant = node();
    if (participant && limit)
        participant->updateLimitStatus(*limit);
}

void ZQMBaseVideoMode::classBegin(bool begun) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_isClassBegin = begun;
    // InitialState goes to the views alone. The next state refresh before class pushes m_state and
    // replaces what is shown.
    uiCenter().classBegin(begun);
    // Before class the teacher sees every student's mouse forbidden; the mask keeps its own.
    if (!begun && viewerIsTeacher() && userRole() == StudentRole)
        uiCenter().refreshStateBy(InitialState);
}

void ZQMBaseVideoMode::onStage(bool prohibited, const QString& message) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(prohibited)
    Q_UNUSED(message)
}

// Stores the two permissions and nothing more; no view is refreshed and no frame changes.
void ZQMBaseVideoMode::lockVideo(bool willGoStage, bool scaleEnable) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_onStageEnable = willGoStage;
    m_scaleEnable = scaleEnable;
}

// ---- stars and cards

void ZQMBaseVideoMode::startInitialTotalPoint(qint64 totalPoint) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().startInitialTotalPoint(totalPoint);
}

void ZQMBaseVideoMode::flipCardBy(qint64 cardId, qint64 totalPoint) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().cardFlipByURL(cardURL(cardId), totalPoint);
}

void ZQMBaseVideoMode::celebrateForStar(bool positive) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_liveKit)
        return;
    const QString sound = positive ? QStringLiteral(":/tandeo/sounds/positive.mp3")
                                   : QStringLiteral(":/tandeo/sounds/passive.mp3");
    m_liveKit->playEffect(0, sound, 0, false);
}

// ---- media

void ZQMBaseVideoMode::updateVolume(quint64 volume) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The clamp comes before the cast: 300 becomes 255, and a value too large for qint64 cannot
    // turn negative.
    uiCenter().refreshVolumeWithVolume(qint64(std::min<quint64>(volume, 255)));
}

void ZQMBaseVideoMode::muteAudio(bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveNodeProtocol* participant = node())
        participant->muteAudio(muted);
}

// The 0 returned without a node cannot be told from a 0 the node itself answers.
qint64 ZQMBaseVideoMode::changeVideoCategory(qint64 category) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQMLiveNodeProtocol* participant = node();
    return participant ? participant->changeVideoCategory(category) : 0;
}

// Goes to the live kit and not to the participant's node, so it works without a node and does
// nothing without a kit.
void ZQMBaseVideoMode::configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_liveKit)
        m_liveKit->configureVideoEncoder(width, height, frameRate, bitRate);
}

void ZQMBaseVideoMode::restoreVideoEncoderConfigration() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_liveKit)
        m_liveKit->restoreVideoEncoderConfigration();
}

// ---- frames

void ZQMBaseVideoMode::setVideoFrameBySignal(const QRectF& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    forceSetVideoFrame(frame);
}

// Puts the tile back in its slot without touching the big mode flag or its record. resetVideoFrame
// does the opposite: it ends big mode and sets no frame itself.
void ZQMBaseVideoMode::resetVideoFrameBySignal() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQMLiveViewDelegate* window = delegate())
        forceSetVideoFrame(window->frameAtIndex(m_index));
}

void ZQMBaseVideoMode::forceSetVideoFrame(const QRectF& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().forceSetFrame(frame, isAbsent());
}

// Empty until the view centre exists; a const read does not build it.
QRectF ZQMBaseVideoMode::videoFrame() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_uiCenter ? m_uiCenter->videoFrame() : QRectF();
}

void ZQMBaseVideoMode::resetVideoFrame() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    resetBigMode();
}

// Joins classroom and user, so room 7 and user 42 give "7_42" and the same user has a separate
// record in another room.
QString ZQMBaseVideoMode::bigModeKey() const {
    return QStringLiteral("%1_%2").arg(m_services.classroom.classroomId()).arg(userId());
}

ZQRecorderContext& ZQMBaseVideoMode::bigModeRecorderContext() {
    if (!m_bigModeRecorderContext) {
        m_bigModeRecorderContext = std::make_unique<ZQRecorderContext>(
            m_services.userDefaults, std::make_shared<ZQBigModeStrategy>(m_services.clock));
    }
    return *m_bigModeRecorderContext;
}

void ZQMBaseVideoMode::recordBigMode(bool bigMode) {
    // Every tile keeps a store over the same stored records: what the others
    // wrote since this one loaded is read first, so that the whole set it
    // writes back keeps their records.
    ZQRecorderContext& records = bigModeRecorderContext();
    records.prepareAndCheck();
    records.updateRecordByKey(bigModeKey(), {{QStringLiteral("roomID"), m_services.classroom.classroomId()},
                                             {QLatin1String(ZQBigMode::FlagKey), bigMode}});
}

// Sets the flag and the view directly instead of through resetToBigMode, which would write the
// record just read. A false answer leaves the current mode as it is, and no frame is restored
// here.
void ZQMBaseVideoMode::restoreBigModeFromRecord() {
    ZQRecorderContext& records = bigModeRecorderContext();
    records.prepareAndCheck();
    if (!records.resultOfBooleanByKey(bigModeKey()))
        return;
    m_isBigVideoMode = true;
    uiCenter().setIsBigMode(true);
}

void ZQMBaseVideoMode::resetToBigMode() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    recordBigMode(true);
    m_isBigVideoMode = true;
    uiCenter().setIsBigMode(true);
}

void ZQMBaseVideoMode::resetBigMode() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_isBigVideoMode = false;
    uiCenter().setIsBigMode(false);
    recordBigMode(false);
}

void ZQMBaseVideoMode::setVideoFrame(const QRectF& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    uiCenter().resetFrameTo(frame, isAbsent());
}

// Unlike setVideoFrameBySignal, this also reports the new frame to the window, with the tile's
// index and user.
void ZQMBaseVideoMode::setVideoFrameForActive(const QRectF& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    forceSetVideoFrame(frame);
    if (ZQMLiveViewDelegate* window = delegate())
        window->contentViewAtIndex(m_index, userOrEmpty(), frame);
}

// Big mode is recorded before the window is consulted, so it takes effect even when there is no
// window to supply a region.
void ZQMBaseVideoMode::doubleClickToRefreshLayout() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    resetToBigMode();
    if (ZQMLiveViewDelegate* window = delegate()) {
        // The region's width at 4:3, whatever its height.
        const QRectF region = window->frameOfActiveRegion();
        // A region 800 wide gives a tile 800 by 600, even if the region is only 500 high.
        setVideoFrameForActive(QRectF(region.x(), region.y(), region.width(), 0.75 * region.width()));
    }
}

// On stage means the view is not embedded; a tile whose views were never built is not on stage.
bool ZQMBaseVideoMode::isOnStage() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_uiCenter && !m_uiCenter->isEmbed();
}

bool ZQMBaseVideoMode::isTeacher() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return userRole() == TeacherRole;
}

// The index is compared and stored unsigned, so a negative one becomes a very large slot number.
// An unchanged index causes no layout; a new one lays the tile out with containVideo false, where
// retrieveFrame passes true.
void ZQMBaseVideoMode::adjustFIndex(qint64 index) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (quint64(index) == m_index)
        return;
    m_index = quint64(index);
    retrieveFrame_Imp(false);
}

void ZQMBaseVideoMode::retrieveFrame() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    retrieveFrame_Imp(true);
}

// Reads the node's isOnline, while isLiveKitOnline reads its isJoined, so the two can differ. Both
// are false without a node. The cast is there because node() is not const.
bool ZQMBaseVideoMode::isSignalOnline() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const ZQMLiveNodeProtocol* participant = const_cast<ZQMBaseVideoMode*>(this)->node();
    return participant && participant->isOnline();
}

bool ZQMBaseVideoMode::isLiveKitOnline() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const ZQMLiveNodeProtocol* participant = const_cast<ZQMBaseVideoMode*>(this)->node();
    return participant && participant->isJoined();
}

// State bit 1 belongs to operation 2 and is set on its off side. This reads the tile's mask, not
// the node.
bool ZQMBaseVideoMode::isAudioMuted() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_state & 1;
}

// State bit 8 is written by operations 4 and 5. The InitialState that classBegin shows before
// class does not reach this mask, so it does not change the answer.
bool ZQMBaseVideoMode::isMouseProhabit() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_state & 8;
}
