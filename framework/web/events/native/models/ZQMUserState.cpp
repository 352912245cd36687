/*
 * Builds a user's state for the page, with numbers and flag turned into texts.
 */
#include "ZQMUserState.h"

ZQMUserState ZQMUserState::of(quint64 uid, quint64 role, bool mute) {
    ZQMUserState state;
    state.uid = QString::number(uid);
    state.role = QString::number(role);
    // The flag is a digit, not "true" or "false": of(7, 2, true) gives "7", "2" and "1".
    state.mute = mute ? QStringLiteral("1") : QStringLiteral("0");
    return state;
}
