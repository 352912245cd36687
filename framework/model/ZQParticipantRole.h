#pragma once

#include <QtGlobal>

// A room participant's role as the platform numbers it in the roster.
namespace ZQParticipantRole {

inline constexpr quint64 Teacher = 1;

} // namespace ZQParticipantRole
