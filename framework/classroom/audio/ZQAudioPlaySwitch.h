#pragma once

#include <QString>

class ZQAudioFileManager;

// Whether courseware audio that a page asks for is played from the local
// audio cache when a cached copy exists (local, the state at start) or always
// straight from its address. The tool menu flips it; the classroom's
// mix-audio handlers read it. Main thread only.
class ZQAudioPlaySwitch {
public:
    // The program's switch.
    static ZQAudioPlaySwitch& shareInstance();

    void changePlayStatus() { m_isPlayLocation = !m_isPlayLocation; }
    bool isPlayLocationFile() const { return m_isPlayLocation; }
    bool isPlayLocation() const { return m_isPlayLocation; }
    void setIsPlayLocation(bool playLocation) { m_isPlayLocation = playLocation; }

    // What a mix-audio request for the URL plays: while local, the cached
    // copy when there is one, else the URL itself, whose download then starts
    // for next time; otherwise always the URL, downloading nothing.
    QString playableAudio(const QString& url, ZQAudioFileManager& cache) const;

private:
    bool m_isPlayLocation = true;
};
