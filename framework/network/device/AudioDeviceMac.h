#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The system's audio devices of one direction by index, with the default
// device listed first as "default (name)" and then again at its own place.
// Names and ids go into the caller's 128-byte buffers.
class AudioDeviceMac {
public:
    enum Scope : uint32_t { InputScope, OutputScope };
    static constexpr int MaxDevices = 64;
    static constexpr int NameSize = 128;

    explicit AudioDeviceMac(int32_t id);

    int16_t RecordingDevices();
    int16_t PlayoutDevices();
    int32_t RecordingDeviceName(uint16_t index, char name[NameSize], char guid[NameSize]);
    int32_t PlayoutDeviceName(uint16_t index, char name[NameSize], char guid[NameSize]);

    // One device as the listing sees it.
    struct Device {
        QString name;
        QByteArray id;
    };

    // The entries of the scope (the default first) into the list; the count,
    // or -1 when more than the capacity would be needed.
    int32_t GetNumberDevices(Scope scope, QList<Device>* scopedDevices, uint32_t deviceListLength);
    int32_t GetDeviceName(Scope scope, uint16_t index, char name[NameSize], char guid[NameSize]);

    // The listing itself over given devices, so that it can be checked
    // without sound hardware. No default device: an entry with an empty id.
    static int32_t listEntries(const Device& defaultDevice, const QList<Device>& devices,
                               QList<Device>* entries, uint32_t capacity);
    static int32_t nameEntry(const QList<Device>& entries, bool hasDefault, uint16_t index,
                             char name[NameSize], char guid[NameSize]);

private:
    int32_t deviceName(Scope scope, uint16_t index, char name[NameSize], char guid[NameSize]);

    int32_t m_id;
};
