/*
 * Adds two things to the student web container: an uploader for crash reports and a factory that
 * opens replay screens. The constructor makes the uploader and sets the factory, and the view load
 * then subscribes to the login notification that starts the upload.
 */
#include "ZQWebRootViewController.h"

#include "ZQCrashLogUpload.h"
#include "panels/alerts/ZQMAlertTool.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQSettings.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "platform/threading/ZQTimerSource.h"
#include "replay/screen/ZQReplayScreen.h"
#include "session/ZQUserManager.h"
#include "storage/AliOSSHelper.h"

#include <QPointer>
#include <QSettings>

ZQWebRootViewController::ZQWebRootViewController(const QString& rootUrl, const ZQMainWebContext& context,
                                                 const ZQMacWebContext& desktop,
                                                 const ZQCrashCollectionPlace& crashCollection,
                                                 QWebEngineProfile* profile, QWidget* parent)
    : ZQMMacWebViewController(rootUrl, Role::Student, context, desktop, profile, parent) {
    // Made now but idle until a login: nothing of it touches a file or the
    // helper while the program starts.
    ZQUserManager& user = context.user;
    // The token and user id are passed as functions, so they are read when the upload asks for
    // them and not now, before a login. The collection place is captured by value and outlives the
    // constructor's argument.
    m_crashLogUpload =
        new ZQCrashLogUpload({desktop.userDefaults, [crashCollection] { return crashCollection.connect(); },
                              [] { return std::make_unique<AliOSSHelper>(); },
                              [&user] { return user.authToken(); }, [&user] { return user.userId(); }},
                             crashCollection.cacheFolder);
    m_crashLogUpload->setParent(this);

    // The factory can be called after this object has gone; the guarded pointer then reads null
    // and no screen is made.
    QPointer<ZQWebRootViewController> self(this);
    setReplayViewControllerFactory([self, &user, profile](const QUrl& pageUrl) -> ZQReplayViewController* {
        if (!self)
            return nullptr;
        static const ZQMAlertTool alerts;
        ZQReplayScreenServices services{user,   user, ZQSettings::shared(), alerts, ZQTimerSource::system(),
                                        profile};
        // Measured when a replay opens, since the constructor runs before this widget has its
        // place in the window.
        services.screenRadio = screenRatioFor(self->window()->width());
        return new ZQReplayScreen(pageUrl, services);
    });
}

void ZQWebRootViewController::viewDidLoad() {
    ZQMMacWebViewController::viewDidLoad();
    desktop().userDefaults.setValue(QLatin1String(ZQUserDefaultsKeys::WebInspectorStartsAttached), false);
    context().notifications.addObserver(QLatin1String(ZQNotificationNames::Login), this,
                                        [this](const ZQNotification&) { m_crashLogUpload->startXPC(); });
}
