/*
 * Registers "moveCamera" and keeps its phase text and numeric phase code in step through one
 * shared table.
 */
#include "ZQJSMoveCameraEvent.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_JS_EVENT(ZQJSMoveCameraEvent)

namespace {
const ZQJSCodeTable<qint64>& phases() {
    static const ZQJSCodeTable<qint64> table({{"start", 0}, {"moving", 1}, {"end", 2}});
    return table;
}
} // namespace

void ZQJSMoveCameraEvent::setMoveAction(qint64 moveAction) {
    m_moveAction = moveAction;
    // Code 1 writes "moving"; code 7 is stored, but the text stays.
    if (const auto text = phases().text(moveAction))
        action = *text;
}

// Derives the code from the action text; an unknown or empty text gives 0, the same as "start".
void ZQJSMoveCameraEvent::didFillWithInfo(const QJsonObject& info) {
    Q_UNUSED(info)
    m_moveAction = phases().code(action).value_or(0);
}
