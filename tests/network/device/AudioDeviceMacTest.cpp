/*
 * Checks how audio devices become a numbered list and how an entry's name and id are copied into
 * fixed-size buffers. listEntries builds the list and returns its length, and nameEntry then reads
 * it by index; both answer -1 when they cannot comply.
 */
#include "network/device/AudioDeviceMac.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(AudioDevices, DefaultDeviceIsListedFirstAndAgainAtItsPlace) {
    const AudioDeviceMac::Device mic{"Built-in Microphone", "alsa_input.pci-0000_00_1f.3.analog-stereo"};
    const AudioDeviceMac::Device headset{"USB Headset", "alsa_input.usb-headset"};
    QList<AudioDeviceMac::Device> entries;
    // Two devices give three entries, because the default one is listed an extra time at the
    // front.
    ASSERT_EQ(AudioDeviceMac::listEntries(mic, {mic, headset}, &entries, AudioDeviceMac::MaxDevices), 3);

    char name[AudioDeviceMac::NameSize];
    char guid[AudioDeviceMac::NameSize];
    const QStringList expected = {"default (Built-in Microphone)", "Built-in Microphone", "USB Headset"};
    for (int i = 0; i < expected.size(); ++i) {
        std::memset(name, 0, sizeof name);
        std::memset(guid, 0, sizeof guid);
        ASSERT_EQ(AudioDeviceMac::nameEntry(entries, true, uint16_t(i), name, guid), 0);
        EXPECT_EQ(QString::fromUtf8(name), expected[i]);
    }
    // Still holds the id from the last pass, that of entry 2.
    EXPECT_STREQ(guid, "alsa_input.usb-headset");
    // Valid indexes are 0 to 2, so 3 is just past the end.
    EXPECT_EQ(AudioDeviceMac::nameEntry(entries, true, 3, name, guid), -1);

    // No device at all, no default, and more than the list can hold.
    EXPECT_EQ(AudioDeviceMac::listEntries(mic, {}, &entries, 64), 0);
    // Without a default there is no extra entry, only the headset.
    EXPECT_EQ(AudioDeviceMac::listEntries({}, {headset}, &entries, 64), 1);
    // The 64 devices would fit by themselves; the default entry makes 65.
    EXPECT_EQ(AudioDeviceMac::listEntries(mic, QList<AudioDeviceMac::Device>(64, headset), &entries, 64), -1);
}

TEST(AudioDevices, LongNamesAreCutWholeCharactersAndTerminated) {
    const QString longName = QString(60, QChar(0x9EA6)); // 180 bytes of UTF-8
    QList<AudioDeviceMac::Device> entries{{longName, "id"}};
    char name[AudioDeviceMac::NameSize];
    std::memset(name, 0, sizeof name);
    // A null id buffer is accepted when only the name is wanted.
    ASSERT_EQ(AudioDeviceMac::nameEntry(entries, false, 0, name, nullptr), 0);
    EXPECT_EQ(name[AudioDeviceMac::NameSize - 1], '\0');
    // At three bytes each, 42 characters take 126 bytes; the next would need 129 and is left out
    // whole, not split.
    EXPECT_EQ(QString::fromUtf8(name), QString(42, QChar(0x9EA6)));
}
