// Reads arbitrary bytes as a download's resume record and as the
// Content-Range of a partial answer: either is refused or makes sense.
#include "cache/download/ZQCDResumeRecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<ZQCDResumeRecord> record = ZQCDResumeRecord::fromJson(bytes)) {
        if (record->url.isEmpty() || record->received < 0 || record->total < -1 ||
            (record->total >= 0 && record->received > record->total))
            __builtin_trap();
        const std::optional<ZQCDResumeRecord> again = ZQCDResumeRecord::fromJson(record->toJson());
        if (!again || again->url != record->url || again->received != record->received ||
            again->total != record->total || again->etag != record->etag ||
            again->lastModified != record->lastModified)
            __builtin_trap();
    }
    if (const std::optional<ZQCDContentRange> range = ZQCDContentRange::parse(bytes)) {
        if (range->first < 0 || range->first > range->last || range->last >= range->complete)
            __builtin_trap();
    }
    return 0;
}
