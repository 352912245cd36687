#include "ZQPageStates.h"

#include <QUrl>
#include <QUrlQuery>

ZQClassRoomState::ZQClassRoomState(const QString& url, QWebEngineView* webView,
                                   ZQWebViewJavascriptBridge* bridge, const ZQStateContext& context,
                                   bool isReload, QObject* parent)
    : ZQBaseState(url, webView, bridge, context, parent)
    , m_roomId(QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("classroom_id"), QUrl::FullyDecoded))
    , m_isReload(isReload) {}

std::unique_ptr<ZQBaseState> ZQStudentItTestState::makeForRole(bool isTeacher, const QString& url,
                                                               QWebEngineView* webView,
                                                               ZQWebViewJavascriptBridge* bridge,
                                                               const ZQStateContext& context) {
    if (isTeacher)
        return std::make_unique<ZQTeacherItTestState>(url, webView, bridge, context);
    return std::make_unique<ZQStudentItTestState>(url, webView, bridge, context);
}
