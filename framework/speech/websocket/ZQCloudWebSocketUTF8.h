#pragma once

#include <cstdint>

// Table-driven UTF-8 validation, one byte at a time. State 0 is a character
// boundary, state 1 a reject (overlong forms, surrogates and values above
// U+10FFFF are rejected), any other state lies inside a character.
constexpr uint32_t ZQCloudWebSocketUTF8Accept = 0;
constexpr uint32_t ZQCloudWebSocketUTF8Reject = 1;

uint32_t ZQCloudWebSocketUTF8DecoderDecode(uint32_t* state, uint32_t* codePoint, uint8_t byte);
