/*
 * Registers the "clientTips" event and settles its category from two sources. Filling stores a
 * code the page sent; the first read of the category falls back to the type's text when that code
 * is missing or 0.
 */
#include "ZQMJSClientTipsEvent.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_JS_EVENT(ZQMJSClientTipsEvent)

qint64 ZQMJSClientTipsEvent::category() const {
    static const ZQJSCodeTable<qint64> table{{"success", Success},
                                             {"error", Error},
                                             {"warning", Warning},
                                             {"waiting", Waiting},
                                             {"checked", Checked}};
    // Other doubles as "not found yet", so an unknown type is looked up again at each read. Once a
    // code is found, changing the type no longer alters it.
    if (m_category == Other)
        m_category = table.code(type).value_or(Other);
    return m_category;
}

// The category property has no WRITE or MEMBER, so it can't be set through the property system;
// the sent code is taken here. With "category" 3 and type "success" the result is 3. Codes outside
// the enum are kept as sent.
void ZQMJSClientTipsEvent::didFillWithInfo(const QJsonObject& info) {
    bool ok = false;
    const QVariant sent =
        ZQModelJson::convert(info.value(QStringLiteral("category")), QMetaType::fromType<qint64>(), &ok);
    if (ok)
        m_category = sent.toLongLong();
}
