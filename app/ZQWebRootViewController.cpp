#include "ZQWebRootViewController.h"

#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QSettings>

ZQWebRootViewController::ZQWebRootViewController(const QString& rootUrl, const ZQMainWebContext& context,
                                                 const ZQMacWebContext& desktop, QWebEngineProfile* profile,
                                                 QWidget* parent)
    : ZQMMacWebViewController(rootUrl, Role::Student, context, desktop, profile, parent) {}

void ZQWebRootViewController::viewDidLoad() {
    ZQMMacWebViewController::viewDidLoad();
    desktop().userDefaults.setValue(QLatin1String(ZQUserDefaultsKeys::WebInspectorStartsAttached), false);
}
