#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>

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
// The origin of every frame its pages load is noted. Only one profile may use
// a folder at a time.
QWebEngineProfile* make(const QString& folder, QObject* parent = nullptr);

// The origins of the pages the profile's browsers showed since the last
// logout, whose storage the next logout clears. They outlive the browser
// that showed them and, beside a profile kept on disk, the program.
void noteOrigin(QWebEngineProfile* profile, const QUrl& url);
QList<QUrl> notedOrigins(QWebEngineProfile* profile);
// After a logout: none noted.
void forgetOrigins(QWebEngineProfile* profile);

// Deletes a profile whose pages are all gone and waits, up to the time given,
// until the browser has written its cookies and closed their file: the
// browser writes them on its own threads, which the end of the program stops,
// maybe before they are written. Answers whether the file was closed in time.
bool close(QWebEngineProfile* profile, std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace ZQBrowserProfile
