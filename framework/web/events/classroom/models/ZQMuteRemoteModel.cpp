/*
 * Keeps the mute text as given, derives the muted state from it, and registers the list for
 * optional fields.
 */
#include "ZQMuteRemoteModel.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_OPTIONAL_FIELD(QList<ZQMuteRemoteModel>)

void ZQMuteRemoteModel::setMute(const QString& mute) {
    static const ZQJSCodeTable<bool> muted({{"open", false}, {"close", true}});
    m_mute = mute;
    // The table is case-sensitive, so "Close" finds no code and the earlier state stays.
    m_muted = muted.code(mute).value_or(m_muted);
}
