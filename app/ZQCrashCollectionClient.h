#pragma once

#include <QString>
#include <functional>

// A connection to the crash-collection service. Dropping it ends it: a reply
// that has not come by then never comes.
class ZQCrashCollectionClient {
public:
    // The path of the zip, empty when there is nothing or no answer.
    using Reply = std::function<void(const QString& zipPath)>;

    virtual ~ZQCrashCollectionClient() = default;
    // Asks for the crash reports kept in the cache folder as one zip; the
    // reply comes once, on the main thread.
    virtual void crashCollectionWith(const QString& cacheFolder, Reply reply) = 0;
};
