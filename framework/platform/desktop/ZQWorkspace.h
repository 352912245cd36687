#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Opening things outside the program. The Linux form of the workspace: a
// named browser is a program of that browser found on the PATH, the default
// browser the desktop's own (through QDesktopServices). Only web links
// (http and https) leave the program; any other link is logged and ignored.
class ZQWorkspace {
public:
    // Browsers by their bundle identifier.
    static constexpr const char* Safari = "com.apple.Safari";
    static constexpr const char* Chrome = "com.google.Chrome";

    virtual ~ZQWorkspace() = default;

    // Hands the link to the desktop's default browser; false when it was not a
    // web link or the desktop took it not.
    virtual bool openURL(const QUrl& url);
    // Starts the named browser on the link; false when it was not a web link
    // or no program of that browser is installed.
    virtual bool openURLWithApplication(const QUrl& url, const QString& bundleIdentifier);
    // The settings where the user allows the camera and the microphone. Linux
    // desktops grant capture without asking and have none: false.
    virtual bool openPrivacySettings();

    static bool isWebLink(const QUrl& url);
    // The program names that stand for a browser on Linux, the first found wins.
    static QStringList programsFor(const QString& bundleIdentifier);
};
