#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <optional>

// What the voice-activity detector is started with, and the parameter texts
// that the detection kit takes.
class ZQVadConfiguration {
public:
    // The tuning file shipped with the library.
    static QString defaultBinPath();

    // Sensitivity: becomes the kit's "speechLowSeek" (0.3 gives 15).
    float sensivity() const { return m_sensivity; }
    void setSensivity(float sensivity) { m_sensivity = sensivity; }
    // Seconds into the recording before which a silence after speech does not end it.
    float refDuration() const { return m_refDuration; }
    void setRefDuration(float seconds) { m_refDuration = seconds; }
    // The rate handed to the kit; 0 leaves the kit's own.
    qint32 sampleRate() const { return m_sampleRate; }
    void setSampleRate(qint32 rate) { m_sampleRate = rate; }
    QString binPath() const { return m_binPath; }
    void setBinPath(const QString& path) { m_binPath = path; }

    // {"vad": {"res", "speechLowSeek" (only for a positive sensitivity),
    // "sampleRate" (only when positive)}}.
    std::optional<QString> jsonStringForInit() const;
    // {"vad": {"refDuration"}}; none for a duration of 0 or less.
    std::optional<QString> jsonStringForStart() const;
    // The map under "vad" as indented JSON; none for no map or one that JSON
    // cannot hold (a number that is not finite, a value of another kind).
    static std::optional<QString> jsonStringForInfo(const std::optional<QVariantMap>& info);

private:
    float m_sensivity = 0.3f;
    float m_refDuration = 0;
    qint32 m_sampleRate = 0;
    QString m_binPath = defaultBinPath();
};
