// Reads arbitrary bytes as the local server's request head, then what the
// server reads of a head it took: its query items, host, ranges and the
// redirect target it would write.
#include "cache/server/ZQHttpRequest.h"
#include "cache/server/ZQHttpResponse.h"
#include "cache/server/ZQMyHttpConnection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ZQHttpRequestParser::Result result = ZQHttpRequestParser::parse(bytes);
    if (result.consumed < 0 || result.consumed > bytes.size())
        __builtin_trap();
    if (result.status != ZQHttpRequestParser::Status::Complete)
        return 0;
    const ZQHttpRequestHead& head = result.head;
    const QByteArray target = ZQMyHttpConnection::redirectTarget(head.host(), head.path(), head.queryItems());
    // Nothing that ends a header line may reach a Location.
    if (target.contains('\r') || target.contains('\n'))
        __builtin_trap();
    ZQMyHttpConnection::contentTypeForPath(head.path());
    ZQMyHttpConnection::isPlainHost(head.host());
    const ZQHttpRange range = ZQHttpRange::parse(head.header("range"), 1000);
    if (range.kind == ZQHttpRange::Kind::Part &&
        (range.first < 0 || range.last >= 1000 || range.first > range.last))
        __builtin_trap();
    return 0;
}
