#pragma once

#include <QString>
#include <mutex>

// The media module (libTandeoMedia.so) holds everything that speaks to Qt
// Multimedia: device lists, cameras, microphones, speakers, decoders and
// players. Loading Qt Multimedia and the sound libraries under it costs every
// start a few milliseconds before the first page, and none of it is needed
// until a device or a sound is asked for, so the module is opened the first
// time one of its parts is asked for, from whichever thread asks first.
//
// The module hands its parts out by name through one C entry. Each part is an
// interface of the library with a static `PartName`; the module keeps its
// parts for the life of the process and is never closed.
class ZQMediaModule {
public:
    static constexpr char FileName[] = "libTandeoMedia.so";
    // The module's C entry: the part of the name, or null for a name it does not know.
    static constexpr char EntryName[] = "tandeo_media_part";
    using Entry = void* (*)(const char* name);

    // The module in the folder of this library.
    static ZQMediaModule& shared();
    static QString defaultPath();

    explicit ZQMediaModule(QString path);
    ZQMediaModule(const ZQMediaModule&) = delete;
    ZQMediaModule& operator=(const ZQMediaModule&) = delete;

    QString path() const { return m_path; }
    // Opens the module on the first call; false when it cannot be opened.
    bool load();

    // The module's part of the interface, null when the module cannot be opened.
    template <class Part> Part* part() { return static_cast<Part*>(rawPart(Part::PartName)); }
    void* rawPart(const char* name);

private:
    const QString m_path;
    std::once_flag m_once;
    Entry m_entry = nullptr;
};
