/*
 * Registers the "classroomToClient" event and settles its action code. A code stored while filling
 * comes first; otherwise the type's text is looked up when the code is read.
 */
#include "ZQMJSClassRoomToClientEvent.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_JS_EVENT(ZQMJSClassRoomToClientEvent)

quint64 ZQMJSClassRoomToClientEvent::actionType() const {
    static const ZQJSCodeTable<quint64> table{
        {"micro", Micro}, {"camera", Camera},       {"mouse", Mouse},      {"star", Star},
        {"card", Card},   {"starCount", StarCount}, {"messages", Messages}};
    // None also means "not found yet": type "card" gives 5 and is kept, while an unknown type is
    // looked up again at each read.
    if (m_actionType == None)
        m_actionType = table.code(type).value_or(None);
    return m_actionType;
}

// The actionType property is read-only, so a sent code is taken here. A sent 0 equals None and
// leaves the decision to the type.
void ZQMJSClassRoomToClientEvent::didFillWithInfo(const QJsonObject& info) {
    bool ok = false;
    const QVariant sent =
        ZQModelJson::convert(info.value(QStringLiteral("actionType")), QMetaType::fromType<quint64>(), &ok);
    if (ok)
        m_actionType = sent.toULongLong();
}
