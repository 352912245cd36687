#pragma once

#include <QString>

class QObject;
class QWebEngineProfile;

// The browser profile the program's pages run in: storage, HTTP cache and
// cookies kept on disk, so that the platform's login cookie and the pages'
// own storage outlast the program; logging out clears them.
namespace ZQBrowserProfile {

// The "browser" folder in the program's data folder.
QString standardFolder();

// A profile whose storage and cache live in the folder (made when missing)
// and whose cookies all persist, the session cookies of the login included.
// Only one profile may use a folder at a time.
QWebEngineProfile* make(const QString& folder, QObject* parent = nullptr);

} // namespace ZQBrowserProfile
