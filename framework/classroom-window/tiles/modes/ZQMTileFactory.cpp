/*
 * Chooses the tile class from who is looking and whose tile it is, builds it with the shared
 * services and sets it up before handing it out. Other code gets a finished tile and need not call
 * setUp.
 */
#include "ZQMTileFactory.h"

#include "ZQMSSVideoMode.h"
#include "ZQMSTVideoMode.h"
#include "ZQMStudentVideoMode.h"
#include "ZQMTSVideoMode.h"
#include "ZQMTeacherVideoMode.h"
#include "ZQMUSSVideoMode.h"
#include "session/ZQUserManager.h"

namespace {

template <class Mode>
std::shared_ptr<ZQMBaseVideoMode>
make(const ZQMVideoModeServices& services, const std::optional<ZQRoomUser>& user,
     std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate, qint64 index) {
    // The index becomes unsigned, so -1 would turn into the largest quint64.
    return std::make_shared<Mode>(services, user, std::move(liveKit), delegate, quint64(index));
}

} // namespace

ZQMTileFactory::ZQMTileFactory(ZQMVideoModeServices services)
    : m_services(std::move(services)) {}

ZQMVideoModePtr ZQMTileFactory::modeWithUser(const std::optional<ZQRoomUser>& user,
                                             std::shared_ptr<ZQBaseLiveKit> liveKit,
                                             ZQMLiveViewDelegate* delegate, qint64 index, bool biunique) {
    constexpr quint64 TeacherRole = ZQMBaseVideoMode::TeacherRole;
    const ZQUserManager& viewer = m_services.user;
    // The order matters. A missing user comes first because later tests read it, and a student's
    // own id is checked before roles. biunique counts only when a student looks at another
    // student.
    std::shared_ptr<ZQMBaseVideoMode> tile;
    if (!user)
        tile = make<ZQMBaseVideoMode>(m_services, user, std::move(liveKit), delegate, index);
    else if (viewer.isTeacher())
        tile = user->role == TeacherRole
                   ? make<ZQMTeacherVideoMode>(m_services, user, std::move(liveKit), delegate, index)
                   : make<ZQMTSVideoMode>(m_services, user, std::move(liveKit), delegate, index);
    else if (user->userid == viewer.userId())
        tile = make<ZQMStudentVideoMode>(m_services, user, std::move(liveKit), delegate, index);
    else if (user->role == TeacherRole)
        tile = make<ZQMSTVideoMode>(m_services, user, std::move(liveKit), delegate, index);
    else if (biunique)
        tile = make<ZQMUSSVideoMode>(m_services, user, std::move(liveKit), delegate, index);
    else
        tile = make<ZQMSSVideoMode>(m_services, user, std::move(liveKit), delegate, index);
    // Runs once construction is complete, since virtual calls from a base constructor would not
    // reach the chosen class's overrides.
    tile->setUp();
    return tile;
}
