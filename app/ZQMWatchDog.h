#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Which web-client environment to open, per role (true for the teacher), read
// from "TandeoStudentConfig.plist" or "TandeoTeacherConfig.plist" in the
// configuration folder: {"current": URL, "urls": [URL], "api": file name}. A
// missing file is written with the role's development environments of the
// settings; a file without "api", or one that cannot be read, is deleted.
class ZQMWatchDog {
public:
    static constexpr const char* StudentFileName = "TandeoStudentConfig.plist";
    static constexpr const char* TeacherFileName = "TandeoTeacherConfig.plist";
    static constexpr const char* DefaultApiFileName = "defaultAPI.json";

    // The files of the given folder; by default the line check's configuration folder.
    explicit ZQMWatchDog(QString dataDirectory = {});

    QString currentTeacherURL() const { return currentURLOf(true); }
    QString currentStudentURL() const { return currentURLOf(false); }
    static QStringList allStudentURLs();
    static QStringList allTeacherURLs();

    // The configuration's "current", else the role's fallback page on the development host.
    QString currentURLOf(bool teacher) const;
    // {"current": the first URL, "urls": the role's URLs, "api": "defaultAPI.json"};
    // nothing without URLs.
    static std::optional<QVariantMap> defaultDataOf(bool teacher);
    std::optional<QVariantMap> checkOriginFile(bool teacher) const;
    // The stored configuration, or the default one written in its place.
    std::optional<QVariantMap> configDataOf(bool teacher) const;
    bool isConfigFileExistOf(bool teacher) const;
    QString fileDirectoryOf(bool teacher) const;
    QString dataDirectory() const;

private:
    QString m_dataDirectory;
};
