/*
 * Derives a button's code from its action text on demand, so the text stays the only stored state.
 */
#include "ZQJSBridgeButton.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_OPTIONAL_FIELD(QList<ZQJSBridgeButton>)

qint64 ZQJSBridgeButton::buttonAction() const {
    static const ZQJSCodeTable<qint64> actions({{"close", 0}, {"quit", 1}, {"refresh", 2}},
                                               Qt::CaseInsensitive);
    return actions.code(action).value_or(3);
}
