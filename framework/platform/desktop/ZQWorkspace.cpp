/*
 * Passes web links to programs outside this one and turns other links away. Both open calls test
 * the link with isWebLink before anything starts; then one leaves the choice to the desktop, and
 * the other tries programsFor's names in turn.
 */
#include "ZQWorkspace.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace {
Q_LOGGING_CATEGORY(lcWorkspace, "tandeo.workspace")
} // namespace

bool ZQWorkspace::isWebLink(const QUrl& url) {
    const QString scheme = url.scheme();
    // QUrl lower-cases the scheme, so the exact comparison also takes a link written in capitals;
    // one without a host is refused.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The preferred name comes first. An identifier without an entry here, Safari's among them, gives
// an empty list, and openURLWithApplication then answers false.
QStringList ZQWorkspace::programsFor(const QString& bundleIdentifier) {
    if (bundleIdentifier == QLatin1String(Chrome))
        return {QStringLiteral("google-chrome-stable"), QStringLiteral("google-chrome"),
                QStringLiteral("chromium"), QStringLiteral("chromium-browser")};
    return {};
}

bool ZQWorkspace::openURL(const QUrl& url) {
    if (!isWebLink(url)) {
        // The link may carry anything a page put there: only its kind is logged.
        qCWarning(lcWorkspace).noquote()
            << "not opened outside: no web link (scheme" << url.scheme().left(16) << ")";
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool ZQWorkspace::openURLWithApplication(const QUrl& url, const QString& bundleIdentifier) {
    if (!isWebLink(url)) {
        qCWarning(lcWorkspace).noquote()
            << "not opened outside: no web link (scheme" << url.scheme().left(16) << ")";
        return false;
    }
    // Only a missing program moves on to the next name; once one is found, the result of starting
    // it is the answer.
    for (const QString& name : programsFor(bundleIdentifier)) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        // The link is one argument of the program, never a command line.
        return QProcess::startDetached(program, {QString::fromUtf8(url.toEncoded())});
    }
    return false;
}

bool ZQWorkspace::openPrivacySettings() {
    qCInfo(lcWorkspace) << "this desktop has no privacy settings for capture devices";
    return false;
}
