// Decodes arbitrary text as the speech service's object-storage access token,
// and arbitrary text as URL-safe Base64.
#include "speech/upload/ZQZOSManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString problem;
    if (const std::optional<ZQZOSAccessToken> token = ZQZOSManager::decodeAccessToken(text, &problem)) {
        if (token->cloud != QLatin1String("kodo") && token->cloud != QLatin1String("oss"))
            __builtin_trap();
    } else if (problem.isEmpty()) {
        __builtin_trap();
    }
    if (const std::optional<QString> decoded = ZQZOSManager::safeUrlBase64Decode(text))
        ZQZOSManager::safeUrlBase64Encode(*decoded);
    return 0;
}
