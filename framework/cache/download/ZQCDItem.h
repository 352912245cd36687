#pragma once

#include "ZQCDError.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>

class ZQCDFileManager;

// What a download task fetches, where it puts it, and who hears the result.
// Its operations are called on the threads of the task that carries it, so an
// item must be safe to use from any thread.
class ZQCDItemProtocol {
public:
    virtual ~ZQCDItemProtocol() = default;

    virtual QNetworkRequest request() const = 0;
    // The key of the item's task in a downloader (one task per identifier) and
    // of its resume data.
    virtual QString identifier() const = 0;
    // Whether a cancelled transfer keeps what it has for a later one.
    virtual bool resumable() const = 0;
    // A local file URL where the finished download goes.
    virtual QUrl locationURL() const = 0;
    // Whether a transfer that ended with an error is queued again.
    virtual bool shouldRetry() const = 0;
    // The result: the file's place, or an error.
    virtual void downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) = 0;

    // Resume data to continue from; nothing starts from the request.
    virtual std::optional<QByteArray> resumeData() { return std::nullopt; }
    // Keeps the resume data of a transfer, so that a later one continues it.
    virtual void saveResumeData(const QByteArray& data) { Q_UNUSED(data); }
    // A transfer ended, unless its task was cancelled.
    virtual void itemLoaded() {}
};

// A neutral item: subclasses give the request, the identifier and the place.
class ZQCDItem : public ZQCDItemProtocol {
public:
    QNetworkRequest request() const override { return {}; }
    // Items that keep this identifier share one task in a downloader.
    QString identifier() const override { return QStringLiteral(" "); }
    bool resumable() const override { return false; }
    QUrl locationURL() const override { return {}; }
    bool shouldRetry() const override { return false; }
    void downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) override {
        Q_UNUSED(location);
        Q_UNUSED(error);
    }
};

// An item whose cancelled transfers leave resume data in the download folder
// of the caches folder it is given, until a transfer of its identifier ends
// well.
class ZQCDResumableItem : public ZQCDItem {
public:
    explicit ZQCDResumableItem(const QString& cachesFolder);
    ~ZQCDResumableItem() override;

    // Items that keep this identifier share one task and one resume folder.
    QString identifier() const override { return QStringLiteral("ZQCDResumableItem"); }
    bool resumable() const override { return true; }
    bool shouldRetry() const override { return false; }
    void downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) override;

    std::optional<QByteArray> resumeData() override;
    void saveResumeData(const QByteArray& data) override;
    void itemLoaded() override {}

    void removeResumeData();
    ZQCDFileManager& fileManager();

private:
    QString m_cachesFolder;
    std::once_flag m_made;
    std::unique_ptr<ZQCDFileManager> m_fileManager;
};
