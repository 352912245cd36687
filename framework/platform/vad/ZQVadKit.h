#pragma once

// The voice-activity detection kit: a C interface over ZQVadKitDetector.
// Parameters are JSON texts in UTF-8 (see ZQVadKitDetector); audio is 16-bit
// mono PCM at the configured rate. Calls on a null handle fail.

struct ZQVadKitHandle;

// A new detector, or null when the parameters or the tuning file are not usable.
ZQVadKitHandle* chivox_vad_new(const char* initText);
// 0, or -1 when the start parameters (null for none) are not usable.
int chivox_vad_start(ZQVadKitHandle* handle, const char* startText);
// 0, or -1 for bytes that are not whole samples or a detector not started.
int chivox_vad_feed(ZQVadKitHandle* handle, const void* bytes, int size);
// -1 when not started, else 0, 1 or 2.
int chivox_vad_state(ZQVadKitHandle* handle);
// The level of the last buffer: RMS as a percentage of digital full scale.
float chivox_vad_sound_intensity(ZQVadKitHandle* handle);
int chivox_vad_stop(ZQVadKitHandle* handle);
int chivox_vad_delete(ZQVadKitHandle* handle);
