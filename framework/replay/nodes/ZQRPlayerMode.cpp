/*
 * Joins one participant's recording to their tile: the screen's playback calls go to the player,
 * the player's reports go back with the participant's uid, and the page's signals change the tile.
 * The tile exists from construction on, the player only after configurePlayer(); until then
 * playback calls reach no player and times read 0. The masks m_status and m_state gather the
 * page's signals, and the handlers hand the tile the whole mask, not the single change. For a
 * classmate, the display signals also set m_isNormalized, whether the picture shows, and
 * m_isSynchronous, whether synchronouseIfNeedAt() may correct it.
 */
#include "ZQRPlayerMode.h"

#include "model/ZQParticipantRole.h"
#include "platform/threading/ZQMainThread.h"
#include "ui/ZQControlHelpers.h"

#include <QFile>

namespace {} // namespace

ZQRPlayerMode::ZQRPlayerMode(const ZQRJSBridgeUser& user, quint64 owner, ZQRViewCenter::Services services,
                             ZQRPlayer::MediaPlayerMaker maker, QObject* parent)
    : QObject(parent)
    , m_user(user)
    , m_ownerId(owner)
    , m_services(services)
    , m_maker(std::move(maker)) {
    m_status = Offline;
    m_state = MouseMuted;
    if (isOtherStudents()) {
        // setNormalized() acts only on a change and m_isNormalized starts false, so the tile has
        // to be told directly that the picture is hidden.
        uiCenter()->changeVideoVisibililty(m_isNormalized);
    } else {
        setNormalized(true);
        m_isSynchronous = true;
    }
    // Index 0 is the teacher's pen, so students move up by one: a student in seat 0 gets index 1,
    // brush_blue.
    const qint64 seat = m_user.role == ZQParticipantRole::Teacher ? m_user.seatNo : m_user.seatNo + 1;
    uiCenter()->showPen(Math::imageByName(penImageName(seat), ZQBundle::framework()));
}

ZQRPlayerMode::~ZQRPlayerMode() {
    // The player goes first: its last report must not reach a half-gone node.
    m_player.reset();
}

ZQRViewCenter* ZQRPlayerMode::uiCenter() {
    // Made without a QObject parent, so m_uiCenter is its only owner.
    if (!m_uiCenter)
        m_uiCenter = std::make_unique<ZQRViewCenter>(m_user, false, m_ownerId, m_services);
    return m_uiCenter.get();
}

bool ZQRPlayerMode::isMaster() const {
    return m_user.role == ZQParticipantRole::Teacher;
}

// True for a student who is not the watcher: with owner 7, student 7 gives false and student 8
// true. The display signals change only such nodes.
bool ZQRPlayerMode::isOtherStudents() const {
    return m_user.role != ZQParticipantRole::Teacher && m_user.uid != m_ownerId;
}

void ZQRPlayerMode::layoutViewWith(const QRectF& frame, QWidget* view) {
    uiCenter()->setupView(view, frame, isOtherStudents());
    // Sent once the views are placed, so the overlay shows what was gathered before the layout.
    uiCenter()->refreshStateBy(m_state);
}

QWidget* ZQRPlayerMode::renderView() {
    return uiCenter()->renderView();
}

void ZQRPlayerMode::configurePlayer(const QString& stream, ZQMWeak<ZQRPlayerTraceDelegate> delegate,
                                    QWidget* view, bool isNeedRender) {
    // Leaves an earlier player and delegate in place.
    if (!view)
        return;
    m_player = std::make_unique<ZQRPlayer>(stream, view, isNeedRender, false, m_maker);
    // Set before this node starts listening to the player, so that even the first report finds the
    // screen.
    m_delegate = delegate;
    m_player->setDelegate(this);
    if (isMaster())
        m_player->addTimeTrace();
}

void ZQRPlayerMode::play() {
    if (m_player)
        m_player->play();
}

void ZQRPlayerMode::pause() {
    if (m_player)
        m_player->pause();
}

void ZQRPlayerMode::pauseForSeeking() {
    if (m_player)
        m_player->pauseForSeeking();
}

void ZQRPlayerMode::playAfterSeeking() {
    if (m_player)
        m_player->playAfterSeeking();
}

void ZQRPlayerMode::pauseForWaiting() {
    if (m_player)
        m_player->pauseForWaiting();
}

void ZQRPlayerMode::playAfterWaiting() {
    if (m_player)
        m_player->playAfterWaiting();
}

void ZQRPlayerMode::stop() {
    if (m_player)
        m_player->stop();
}

void ZQRPlayerMode::seekTo(double fraction) {
    if (m_player)
        m_player->seekTo(fraction);
    // The count is dropped even when there is no player, and stays 0 until the page reports stars
    // again.
    setStarCount(0);
}

void ZQRPlayerMode::seekToTime(qint64 seconds) {
    if (m_player)
        m_player->seekToTime(seconds);
    setStarCount(0);
}

// Keeps the star count, unlike the two seeks: this corrects the position within the passage being
// watched and is no jump by the user.
void ZQRPlayerMode::sychronizeToTime(qint64 seconds) {
    if (m_player)
        m_player->sychronizeToTime(seconds);
}

qint64 ZQRPlayerMode::currentTime() const {
    return m_player ? m_player->currentTime() : 0;
}

qint64 ZQRPlayerMode::currentTimeMSecond() const {
    return m_player ? m_player->currentTimeMSecond() : 0;
}

qint64 ZQRPlayerMode::currentItemTimeMSecond() {
    return m_player ? m_player->currentItemTimeMSecond() : 0;
}

qint64 ZQRPlayerMode::duration() const {
    return m_player ? m_player->duration() : 0;
}

void ZQRPlayerMode::addTimeTrace() {
    if (m_player)
        m_player->addTimeTrace();
}

void ZQRPlayerMode::playerReload() {
    if (m_player)
        m_player->playerReload();
}

// The teacher's node is the reference and is never corrected; a failed or finished player is left
// as it is.
void ZQRPlayerMode::synchronouseIfNeedAt(qint64 msec) {
    if (!m_isSynchronous || isMaster() || m_playerState == ZQRPlayer::Failed ||
        m_playerState == ZQRPlayer::Finished)
        return;
    const qint64 own = currentItemTimeMSecond();
    // A difference of exactly 2000 ms is still tolerated. With the master at 65400 and this node
    // at 62000, the gap of 3400 moves it to second 65; the 400 ms lost by the division stay within
    // the tolerance, so the cut alone causes no further correction.
    if (qAbs(msec - own) > SyncToleranceMsec)
        sychronizeToTime(msec / 1000);
}

void ZQRPlayerMode::refreshRenderView(const QRectF& rect) {
    // Only the size counts, as the player draws from its own view's origin: a tile at (300, 40) of
    // 160 by 120 becomes (0, 0, 160, 120).
    if (m_player)
        m_player->refreshRenderView(QRectF(0, 0, rect.width(), rect.height()));
}

void ZQRPlayerMode::playerConsume(qint64 seconds, qint64 totalSeconds, qint64 msec) {
    if (ZQRPlayerTraceDelegate* screen = m_delegate.get())
        screen->playerConsume(seconds, totalSeconds, m_user.uid, msec, isMaster());
}

void ZQRPlayerMode::playerStateChanged(uint state) {
    // Stored at once, so synchronouseIfNeedAt() sees a failure or an end before the screen hears
    // of it.
    m_playerState = state;
    if (!m_delegate)
        return;
    // Posted so that the screen's response does not run inside the player's own report. The
    // delegate is looked up again because it may be gone by then.
    ZQMainThread::post(this, [this, state] {
        if (ZQRPlayerTraceDelegate* screen = m_delegate.get())
            screen->playerStateChanged(state, m_user.uid, isMaster());
    });
}

void ZQRPlayerMode::playerDurationArrival(qint64 seconds) {
    if (ZQRPlayerTraceDelegate* screen = m_delegate.get())
        screen->playerDurationArrival(seconds, m_user.uid, isMaster());
}

// Sets the bit, or clears it when reverting, and keeps the others: 0x02 with 0x04 set gives 0x06,
// and reverting 0x02 then leaves 0x04.
uint ZQRPlayerMode::bitsAfter(uint bits, uint bit, bool revert) {
    return revert ? bits & ~bit : bits | bit;
}

void ZQRPlayerMode::updateOnlineStatus(bool online) {
    m_status = bitsAfter(m_status, Offline, online);
    uiCenter()->refreshStatusBy(m_status);
}

// A muted camera is kept in both masks, for the state overlay and for the container. The two bits
// share the value 0x04 but belong to separate masks.
void ZQRPlayerMode::cameraStateChanged(bool muted) {
    m_state = bitsAfter(m_state, CameraMuted, !muted);
    uiCenter()->refreshStateBy(m_state);
    m_status = bitsAfter(m_status, CameraOff, !muted);
    uiCenter()->refreshStatusBy(m_status);
}

void ZQRPlayerMode::micophoneStateChanged(bool muted) {
    m_state = bitsAfter(m_state, MicrophoneMuted, !muted);
    uiCenter()->refreshStateBy(m_state);
}

void ZQRPlayerMode::mouseStateChanged(bool muted) {
    m_state = bitsAfter(m_state, MouseMuted, !muted);
    uiCenter()->refreshStateBy(m_state);
}

// For a classmate the move also shows the picture and turns correction on; reset() undoes both.
// The teacher's and the watcher's tiles only change place.
void ZQRPlayerMode::moveViewTo(const QRectF& frame) {
    uiCenter()->resetFrameTo(frame, false);
    playerDidDisplay();
}

void ZQRPlayerMode::reset() {
    uiCenter()->resetVideoFrame();
    playerDidDisappear();
}

QRectF ZQRPlayerMode::originalFrame() const {
    // A const method cannot call uiCenter(), which may make the tile, so an absent one gives an
    // empty rectangle.
    return m_uiCenter ? m_uiCenter->originFrame() : QRectF();
}

// The stage between hidden and shown: a classmate's picture stays hidden but is already kept in
// step, so that it is at the right time when displayed.
void ZQRPlayerMode::playerReadyForDisplay() {
    if (!isOtherStudents())
        return;
    setNormalized(false);
    m_isSynchronous = true;
}

void ZQRPlayerMode::playerDidDisplay() {
    if (!isOtherStudents())
        return;
    setNormalized(true);
    m_isSynchronous = true;
}

void ZQRPlayerMode::playerDidDisappear() {
    if (!isOtherStudents())
        return;
    setNormalized(false);
    m_isSynchronous = false;
}

// Acts only on a change, so repeated signals neither pause nor redraw again. The player is paused
// before its picture is hidden; turning to true leaves the player alone.
void ZQRPlayerMode::setNormalized(bool normalized) {
    const bool changed = normalized != m_isNormalized;
    m_isNormalized = normalized;
    if (changed && !normalized)
        pauseForWaiting();
    if (changed)
        uiCenter()->changeVideoVisibililty(normalized);
}

void ZQRPlayerMode::playerInFailure() {
    uiCenter()->playerInFailure();
}

void ZQRPlayerMode::updateUser(const QString& name) {
    // Only the teacher's tile takes a new name; for students the call does nothing.
    if (isMaster())
        uiCenter()->updateUser(name);
}

// Every change of the count passes through here, which keeps m_starCount and the tile equal. After
// a seek, one refreshStar() gives 1.
void ZQRPlayerMode::setStarCount(qint64 count) {
    m_starCount = count;
    uiCenter()->starsArrival(count);
}

void ZQRPlayerMode::starArrival(qint64 count) {
    setStarCount(count);
}

void ZQRPlayerMode::startInitialTotalPoint(qint64 count) {
    setStarCount(count);
}

void ZQRPlayerMode::refreshStar() {
    setStarCount(m_starCount + 1);
}

void ZQRPlayerMode::flipCardBy(qint64 cardType, qint64 totalPoint) {
    uiCenter()->cardFlipByURL(cardUrl(cardType), totalPoint);
}

// Indexes 0 to 5 pick from the table in order; any other, negative ones included, gives
// brush_pink. A student in seat 4 has index 5, brush_orange, and one in seat 5 falls to pink.
QString ZQRPlayerMode::penImageName(qint64 index) {
    static const char* const pens[] = {"brush_teacher", "brush_blue",   "brush_yellow",
                                       "brush_green",   "brush_purple", "brush_orange"};
    if (index >= 0 && index < qint64(std::size(pens)))
        return QLatin1String(pens[index]);
    return QStringLiteral("brush_pink");
}

QUrl ZQRPlayerMode::cardUrl(qint64 cardType) {
    // A card's place in the table is its type, so entries must keep their order: 1 is card_help
    // and 9 is card_time.
    static const char* const cards[] = {"",
                                        "card_help",
                                        "card_positive",
                                        "card_cooperate",
                                        "card_creative",
                                        "card_honor",
                                        "card_leave",
                                        "card_disturb_class",
                                        "",
                                        "card_time"};
    // The range is tested first, since the last test reads the table.
    if (cardType < 0 || cardType >= qint64(std::size(cards)) || !*cards[cardType])
        return QUrl();
    const QString path =
        ZQBundle::framework() + QLatin1Char('/') + QLatin1String(cards[cardType]) + QStringLiteral(".apng");
    // QFile names a resource as ":/x" and a URL as "qrc:/x", so putting "qrc" in front converts
    // one to the other; this needs a framework path that begins with a colon. A missing picture
    // gives an empty URL, which flipCardBy() still passes to the tile.
    return QFile::exists(path) ? QUrl(QStringLiteral("qrc") + path) : QUrl();
}
