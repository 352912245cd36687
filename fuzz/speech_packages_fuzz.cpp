// Verifies and reads arbitrary bytes as a reply package, and reads every field
// of an unverified package, which must stay inside the bytes either way.
#include "speech/packages/ZQCloudFlatBuffers.h"
#include "speech/packages/ZQTcpHeader.h"
#include "speech/packages/ZQTcpPackage.h"
#include "speech/packages/ZQTcpRespBody.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ZQCloudFlatBuffers::parseData(bytes);
    ZQFlatTable::verifier(bytes);

    const auto package = ZQFlatTable::getRootAs<ZQTcpPackage>(bytes);
    package->bodyData();
    const auto headers = package->header();
    for (qsizetype i = 0; i < headers->count() && i < 64; ++i) {
        if (const auto entry = std::dynamic_pointer_cast<ZQTcpHeader>(headers->tableAtIndex(i))) {
            entry->key();
            entry->value();
        }
    }
    const auto reply = ZQFlatTable::getRootAs<ZQTcpRespBody>(bytes);
    reply->code();
    reply->data();
    reply->message();
    reply->serverTime();
    return 0;
}
