#pragma once

#include "network/device/ZQDeviceItem.h"

class ZQBaseLiveKit;
class ZQJSDeviceListEvent;
class ZQJSSelectDeviceEvent;

// The page's device lists and selections over a classroom's media session,
// the same for every page that takes them. The session may be missing.
namespace ZQLiveKitDeviceEvents {

// The selection's failure result.
inline constexpr qint32 SelectionFailed = -1;

// Answers the list event with the session's devices of its kind, in the
// session's order; no session, or one that lists none, answers [].
void answerDeviceList(const ZQJSDeviceListEvent& event, ZQBaseLiveKit* liveKit);

// Whether the session lists a device of the item's kind with the item's id.
bool hasDevice(ZQBaseLiveKit& liveKit, const ZQDeviceItem& item);

// Hands the page's device to the session's selection and gives its result.
// Without a session, or when the session lists no device of that kind with
// that id, the session is not asked and the result is a failure; every
// failure, the session's own included, is answered to the page.
qint32 selectDevice(const ZQJSSelectDeviceEvent& event, ZQBaseLiveKit* liveKit);

} // namespace ZQLiveKitDeviceEvents
