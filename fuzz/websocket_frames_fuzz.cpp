// Feeds arbitrary bytes to an open client driver, split into reads where the
// input says, as a socket would.
#include "speech/websocket/ZQCloudWebSocketDriver.h"

#include <cstddef>
#include <cstdint>

namespace {

// Drops all events but the ping, which it answers from inside the callback, so sendPong is called
// on a driver that is still working through its input.
struct Sink : ZQCloudWebSocketDriverDelegate {
    void driverDidOpen(ZQCloudWebSocketDriver&) override {}
    void driverDidReceiveMessage(ZQCloudWebSocketDriver&, const ZQCloudWebSocketMessage&) override {}
    void driverDidReceivePing(ZQCloudWebSocketDriver& driver, const QByteArray& payload) override {
        driver.sendPong(payload);
    }
    void driverDidReceivePong(ZQCloudWebSocketDriver&, const QByteArray&) override {}
    void driverDidFailWithError(ZQCloudWebSocketDriver&, const ZQCloudWebSocketError&) override {}
    void driverDidCloseWithCode(ZQCloudWebSocketDriver&, qint64, const QString&) override {}
    void driverWrite(ZQCloudWebSocketDriver&, const QByteArray&) override {}
};

// The offers the server side can make; the empty entry stands for a response without an extensions
// header.
const char* const kExtensions[] = {
    "",
    "permessage-deflate",
    "permessage-deflate; server_no_context_takeover",
    "permessage-deflate; client_max_window_bits=9; server_max_window_bits=8",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first two bytes steer the run and only the rest is frame data, so a shorter input has
    // nothing to set up with.
    if (size < 2)
        return 0;
    Sink sink;
    ZQCloudWebSocketRequest request;
    request.url = QUrl("ws://127.0.0.1:9/x");
    ZQCloudWebSocketDriver driver(request, sink);
    driver.setMaxMessageLength(1 << 20);
    driver.start();
    // The accept value is computed from this driver's own key, since a client refuses a handshake
    // whose value doesn't match.
    QByteArray response = "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " +
                          ZQCloudWebSocketDriver::acceptHeaderForKey(driver.handshakeSecKey()).toLatin1() +
                          "\r\n";
    // The remainder keeps the index inside the four entries: a first byte of 6 picks entry 2.
    const char* extensions = kExtensions[data[0] % 4];
    if (*extensions)
        response += QByteArray("Sec-WebSocket-Extensions: ") + extensions + "\r\n";
    response += "\r\n";
    driver.execute(response.constData(), response.size());

    // The second byte sets the read size, as a socket's reads would split them.
    const size_t piece = size_t(data[1]) + 1;
    // Holds the bytes the driver hasn't consumed yet, so a frame cut by a read is offered again
    // together with the next piece.
    QByteArray pending;
    for (size_t at = 2; at < size && !driver.failed(); at += piece) {
        // The last piece may be short: 10 bytes of input with a second byte of 2 give pieces of 3,
        // 3 and 2.
        pending.append(reinterpret_cast<const char*>(data + at), qsizetype(std::min(piece, size - at)));
        pending.remove(0, driver.execute(pending.constData(), pending.size()));
    }
    return 0;
}
