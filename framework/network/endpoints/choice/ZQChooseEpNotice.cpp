/*
 * Turns a snapshot of the manager's result into a page event, with one flag as a gate for
 * failures. A success always passes and opens the gate; a failure passes only through an open gate
 * and closes it.
 */
#include "ZQChooseEpNotice.h"

#include "ZQChooseEpManager.h"
#include "web/events/classroom/room/ZQJSNativeDispatcherResultEvent.h"

ZQChooseEpNotice::Result ZQChooseEpNotice::Result::of(const ZQChooseEpManager& manager) {
    return Result{manager.contextType(), manager.bestEp(), manager.bestEpTime(), manager.nodeType(),
                  manager.nodeUrl()};
}

std::shared_ptr<ZQJSNativeDispatcherResultEvent> ZQChooseEpNotice::eventFor(const Result& result) {
    const bool success = result.contextType == ZQChooseEpManager::EpChosen;
    const bool failure = result.contextType == ZQChooseEpManager::LineRequestFailed ||
                         result.contextType == ZQChooseEpManager::EpListRequestFailed ||
                         result.contextType == ZQChooseEpManager::EpChoiceFailed;
    // After reopen(), the codes 2, 3, 6, 1 give an event, nothing, an event and an event again.
    // Codes 0, 4 and 7 return here without touching the flag.
    if (!success && !(failure && m_isCanSendToWeb))
        return nullptr;
    m_isCanSendToWeb = success;

    auto event = std::make_shared<ZQJSNativeDispatcherResultEvent>();
    event->eventName = ZQJSNativeDispatcherResultEvent::eventKey();
    if (success) {
        event->success = QStringLiteral("1");
        // "%f" writes six decimals, so 12.5 ms becomes "12.500000".
        event->delay = QString::asprintf("%f", result.bestEpTime);
        event->ip = result.bestEp;
    } else {
        event->success = QStringLiteral("-1");
    }
    // A failed line request knows no list.
    const bool lineFailed = result.contextType == ZQChooseEpManager::LineRequestFailed;
    event->nodeType = lineFailed ? -1 : result.nodeType;
    event->epListUrl = lineFailed ? QStringLiteral("") : result.nodeUrl;
    return event;
}
