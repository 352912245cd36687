/*
 * Registers the participant and its list for optional fields, and matches participants by user id.
 */
#include "ZQJSBridgeUser.h"

ZQ_REGISTER_OPTIONAL_FIELD(ZQJSBridgeUser)
ZQ_REGISTER_OPTIONAL_FIELD(QList<ZQJSBridgeUser>)

bool ZQJSBridgeUser::isEqual(const ZQBaseObject& other) const {
    // Tested first because the cast below is valid only for this class or a subclass.
    if (!other.modelMetaObject()->inherits(modelMetaObject()))
        return false;
    return static_cast<const ZQJSBridgeUser&>(other).uid == uid;
}
