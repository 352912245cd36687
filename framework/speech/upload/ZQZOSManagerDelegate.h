#pragma once

#include <QString>
#include <QStringList>

// Told how a batch of uploads goes. Every operation is optional. Per-file
// reports come on the storage clients' threads, batch progress on the main
// thread, and the batch's end on either: an implementation carries what it
// needs over to its own thread.
class ZQZOSManagerDelegate {
public:
    virtual ~ZQZOSManagerDelegate() = default;
    // Every file of the batch arrived; the keys in the order they finished.
    virtual void uploadFinishWithKeysArray(const QStringList& keys) { Q_UNUSED(keys); }
    // The fraction of the whole batch sent.
    virtual void updateProgress(double fraction) { Q_UNUSED(fraction); }
    virtual void updateProgress(double fraction, const QString& key) {
        Q_UNUSED(fraction);
        Q_UNUSED(key);
    }
    virtual void uploadFileFailed() {}
    virtual void updateFinishWithKey(const QString& key) { Q_UNUSED(key); }
    // The file that failed the batch.
    virtual void uploadFileFailedWithKey(const QString& key) { Q_UNUSED(key); }
};
