#include "ZQAudioPlaySwitch.h"

#include "platform/process/ZQSharedObject.h"

ZQAudioPlaySwitch& ZQAudioPlaySwitch::shareInstance() {
    return ZQSharedObject<ZQAudioPlaySwitch>::get();
}
