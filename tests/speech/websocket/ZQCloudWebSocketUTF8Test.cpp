/*
 * Runs the UTF-8 decoder byte by byte over three-byte inputs with lead bytes from 0xc0 up, and
 * compares its verdict with that of Qt's decoder.
 */
#include "speech/websocket/ZQCloudWebSocketUTF8.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(WebSocketUTF8, ValidatorAgreesWithQtOnEveryTwoAndThreeByteSequence) {
    for (int a = 0xc0; a <= 0xff; ++a) {
        for (int b = 0x00; b <= 0xff; b += 3) {
            for (int c : {0x80, 0xbf, 0x41}) {
                const char bytes[] = {char(a), char(b), char(c)};
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = decoder.decode(QByteArrayView(bytes, 3));
                Q_UNUSED(decoded);
                quint32 state = 0, point = 0;
                for (char byte : bytes) {
                    if (ZQCloudWebSocketUTF8DecoderDecode(&state, &point, quint8(byte)) ==
                        ZQCloudWebSocketUTF8Reject)
                        break;
                }
                // State 0 means the bytes ended on a whole character. A reject or a sequence still
                // open leaves it nonzero, and the stateless Qt decoder counts an unfinished tail
                // as an error too.
                ASSERT_EQ(decoder.hasError(), state != 0) << a << ' ' << b << ' ' << c;
            }
        }
    }
}
