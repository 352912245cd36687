/*
 * Plain state of one frame, kept between reads because its header and payload may arrive in
 * pieces; each field has a default, so a fresh value starts a new frame.
 */
#pragma once

#include "ZQCloudWebSocketCodes.h"

#include <QtGlobal>
#include <array>

// One frame being read.
struct ZQCloudWebSocketFrame {
    bool fin = false;
    bool rsv1 = false;
    bool rsv2 = false;
    bool rsv3 = false;
    ZQCloudWebSocketOpcode opcode = ZQCloudWebSocketOpcode::Continuation;
    bool masked = false;
    quint64 payloadLength = 0;
    bool control = false;
    quint64 headerExtraLength = 0;
    std::array<quint8, 4> maskKey{};
    quint32 maskOffset = 0;
    quint64 payloadRemainingLength = 0;
    // The payload is compressed (per-message deflate).
    bool pmd = false;
};
