#pragma once

#include "speech/service/ZQCloudServiceError.h"

#include <QString>
#include <functional>
#include <optional>

// One recording waiting in the speech reporter's upload queue.
struct ZQCloudSpeechUploadFile {
    // The uploaded file's address, or none; and why not, when there is a reason.
    using Completion =
        std::function<void(const QString& url, const std::optional<ZQCloudServiceError>& error)>;

    QString appId;
    // The upload's name: a score id with the file extension.
    QString scoreId;
    QString filePath;
    Completion completionBlock;
    // Filled in from the service's token answer.
    QString accessToken;
    QString key;
};
