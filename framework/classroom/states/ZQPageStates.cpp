#include "ZQPageStates.h"

#include <QUrl>
#include <QUrlQuery>

ZQClassRoomState::ZQClassRoomState(const QString& url, QWebEnginePage* page,
                                   ZQWebViewJavascriptBridge* bridge, const ZQStateContext& context,
                                   bool isReload, QObject* parent)
    : ZQBaseState(url, page, bridge, context, parent)
    , m_roomId(QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("classroom_id"), QUrl::FullyDecoded))
    , m_isReload(isReload) {}
