/*
 * Derives the mute flag from the action text and registers the list of device states for optional
 * fields.
 */
#include "ZQJSBridgeDeviceStatus.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_OPTIONAL_FIELD(QList<ZQJSBridgeDeviceStatus>)

void ZQJSBridgeDeviceStatus::setAction(const QString& action) {
    static const ZQJSCodeTable<bool> closed({{"close", true}}, Qt::CaseInsensitive);
    m_action = action;
    // Text outside the table, such as "open", sets mute back to false.
    mute = closed.code(action).value_or(false);
}
