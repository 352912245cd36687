/*
 * Registers "downGrading" and derives its two quality flags from the action text through a fixed
 * table.
 */
#include "ZQJSEquipmentLimitEvent.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_JS_EVENT(ZQJSEquipmentLimitEvent)

namespace {
struct Limit {
    bool isLimit;
    bool isFluent;
    bool operator==(const Limit&) const = default;
};
} // namespace

void ZQJSEquipmentLimitEvent::setAction(const QString& action) {
    static const ZQJSCodeTable<Limit> limits(
        {{"open", {false, false}}, {"close", {true, false}}, {"speed", {false, true}}});
    m_action = action;
    // "speed" gives isLimit false and isFluent true; an unlisted text is still stored in m_action.
    if (const auto limit = limits.code(action)) {
        isLimit = limit->isLimit;
        isFluent = limit->isFluent;
    }
}
