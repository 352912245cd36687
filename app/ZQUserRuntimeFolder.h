#pragma once

#include <QString>

// A folder of the user's own that no other account may enter, for the
// program's local sockets: a name in the shared temporary folder could be
// taken first by another account.
namespace ZQUserRuntimeFolder {

// The user's runtime folder ($XDG_RUNTIME_DIR) when it is private; otherwise
// "runtime" in the program's cache folder, made private (mode 0700) when it
// is the user's. Empty when there is neither.
QString path();

// A folder, not a link, owned by this user, that no other account may read,
// write or enter.
bool isPrivate(const QString& folder);

} // namespace ZQUserRuntimeFolder
