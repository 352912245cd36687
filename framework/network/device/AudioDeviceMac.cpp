/*
 * Lists audio inputs or outputs and writes a chosen entry's name and id into fixed buffers.
 * Counting and naming both build their list with listEntries, so an index means the same in each
 * as long as the devices do not change. The list is rebuilt on every call, and nothing is kept
 * between calls.
 */
#include "AudioDeviceMac.h"

#include "platform/media/ZQMediaDevices.h"

#include <cstring>

namespace {
AudioDeviceMac::Device describe(const ZQMediaDevice& device) {
    return {device.description, device.id};
}

AudioDeviceMac::Device defaultDevice(AudioDeviceMac::Scope scope) {
    ZQMediaDevices& system = ZQMediaDevices::system();
    return describe(scope == AudioDeviceMac::InputScope ? system.defaultAudioInput()
                                                        : system.defaultAudioOutput());
}

QList<AudioDeviceMac::Device> devices(AudioDeviceMac::Scope scope) {
    ZQMediaDevices& system = ZQMediaDevices::system();
    const QList<ZQMediaDevice> all =
        scope == AudioDeviceMac::InputScope ? system.audioInputs() : system.audioOutputs();
    QList<AudioDeviceMac::Device> described;
    for (const ZQMediaDevice& device : all)
        described << describe(device);
    return described;
}

// Copies UTF-8 text into a zeroed buffer, cut at a character boundary so that
// the terminator always fits.
void copyText(const QString& text, char buffer[AudioDeviceMac::NameSize]) {
    QByteArray bytes = text.toUtf8();
    // One byte is reserved for the terminator, which is never written here: it is the zero already
    // in the buffer.
    qsizetype size = qMin<qsizetype>(bytes.size(), AudioDeviceMac::NameSize - 1);
    // Steps back while the first byte left out is a UTF-8 continuation byte. For a long text with
    // a three-byte character starting at 126, size goes from 127 to 126 and the character is
    // dropped whole. Text that fits skips the loop, as there is no byte at size to inspect.
    while (size > 0 && size < bytes.size() && (uchar(bytes.at(size)) & 0xC0) == 0x80)
        --size;
    std::memcpy(buffer, bytes.constData(), size_t(size));
}
} // namespace

AudioDeviceMac::AudioDeviceMac(int32_t id)
    : m_id(id) {}

int16_t AudioDeviceMac::RecordingDevices() {
    QList<Device> entries;
    // The result is -1 or at most 64, so the narrowing loses nothing.
    return int16_t(GetNumberDevices(InputScope, &entries, MaxDevices));
}

int16_t AudioDeviceMac::PlayoutDevices() {
    QList<Device> entries;
    return int16_t(GetNumberDevices(OutputScope, &entries, MaxDevices));
}

int32_t AudioDeviceMac::RecordingDeviceName(uint16_t index, char name[NameSize], char guid[NameSize]) {
    return deviceName(InputScope, index, name, guid);
}

int32_t AudioDeviceMac::PlayoutDeviceName(uint16_t index, char name[NameSize], char guid[NameSize]) {
    return deviceName(OutputScope, index, name, guid);
}

int32_t AudioDeviceMac::deviceName(Scope scope, uint16_t index, char name[NameSize], char guid[NameSize]) {
    QList<Device> entries;
    const int32_t count = GetNumberDevices(scope, &entries, MaxDevices);
    // The count includes the default entry. A failed listing is rejected before the index
    // comparison, and the buffers stay untouched on this path.
    if (!name || count < 0 || index >= count)
        return -1;
    // Both buffers must be zeroed before the copy, which relies on it for termination. A direct
    // caller of GetDeviceName has to do the same.
    std::memset(name, 0, NameSize);
    if (guid)
        std::memset(guid, 0, NameSize);
    return GetDeviceName(scope, index, name, guid);
}

int32_t AudioDeviceMac::GetNumberDevices(Scope scope, QList<Device>* scopedDevices,
                                         uint32_t deviceListLength) {
    return listEntries(defaultDevice(scope), devices(scope), scopedDevices, deviceListLength);
}

int32_t AudioDeviceMac::GetDeviceName(Scope scope, uint16_t index, char name[NameSize], char guid[NameSize]) {
    QList<Device> entries;
    const Device fallback = defaultDevice(scope);
    // Covers both an empty list and one that exceeds the capacity. The devices are queried again
    // here, so nameEntry checks the index once more.
    if (listEntries(fallback, devices(scope), &entries, MaxDevices) < 1)
        return -1;
    return nameEntry(entries, !fallback.id.isEmpty(), index, name, guid);
}

int32_t AudioDeviceMac::listEntries(const Device& defaultDevice, const QList<Device>& devices,
                                    QList<Device>* entries, uint32_t capacity) {
    entries->clear();
    // Without devices the count is 0 even if a default was given.
    if (devices.isEmpty())
        return 0;
    if (!defaultDevice.id.isEmpty())
        entries->append(defaultDevice);
    for (const Device& device : devices) {
        // The default takes a slot too: with capacity 64, a default and 63 devices fit, while a
        // 64th device gives -1 and leaves the list filled with 64 entries.
        if (uint32_t(entries->size()) >= capacity)
            return -1;
        entries->append(device);
    }
    return int32_t(entries->size());
}

int32_t AudioDeviceMac::nameEntry(const QList<Device>& entries, bool hasDefault, uint16_t index,
                                  char name[NameSize], char guid[NameSize]) {
    if (!name || index >= entries.size())
        return -1;
    const Device& device = entries.at(index);
    // Without a default, entry 0 is an ordinary device and keeps its plain name.
    if (index == 0 && hasDefault)
        copyText(QStringLiteral("default (%1)").arg(device.name), name);
    else
        copyText(device.name, name);
    if (guid)
        copyText(QString::fromUtf8(device.id), guid);
    return 0;
}
