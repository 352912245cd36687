#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// The download folder "ZQCDownload" in a caches folder: partial files under
// "tmp/<key digest>/" and resume data in "ResumeFile/<key digest>/resume.dat".
// The key digest is MD5::md5 of the key. Every operation may run on any thread.
class ZQCDFileManager {
public:
    // Makes the download folder and its "tmp" and "ResumeFile" folders.
    explicit ZQCDFileManager(const QString& cachesFolder);

    // The download folder of a caches folder (not created); the temporary
    // folder stands in for a caches folder that is not given.
    static QString dataDirectory(const QString& cachesFolder);
    // The user's caches folder, or the temporary folder when there is none.
    static QString standardCachesFolder();
    static QString keyDigest(const QString& key);

    QString dataPath() const { return m_dataPath; }
    QString tmpPath() const { return m_tmpPath; }
    QString resumePath() const { return m_resumePath; }

    // True when something exists at the path or the folder could be made.
    static bool createDirectoryAt(const QString& path);

    // The key's folder under "tmp" or "ResumeFile", made when missing;
    // nothing when it cannot be made.
    std::optional<QString> tmpfilePathByKey(const QString& key) const;
    std::optional<QString> resumefilePathByKey(const QString& key) const;

    // Writes "resume.dat" of the key at once and whole (a reader never sees
    // half of it).
    bool saveResumeableFileByKey(const QString& key, const QByteArray& data) const;
    // The key's "resume.dat", or nothing when there is none. Makes the key's folder.
    std::optional<QByteArray> resumeDataByKey(const QString& key) const;
    // Removes the key's resume folder with everything in it; false only when
    // that removal failed.
    bool removeResumeDataByKey(const QString& key) const;

    // Moves a local file to a path relative to the download folder, making its folder.
    bool moveFileAt(const QUrl& file, const QString& location) const;

private:
    QString m_dataPath;
    QString m_tmpPath;
    QString m_resumePath;
};
