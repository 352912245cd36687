#pragma once

#include <QString>
#include <QVariantMap>

// The options of one evaluation.
struct ZQCloudSpeechOptions {
    // Where recordings go unless the options say otherwise: a folder of the
    // evaluator's own in the user's Documents folder.
    static QString defaultAudioDirectory();

    QString refText;
    // Sent only when textMode is not 0.
    QVariantMap refTextObj;
    // Sent only when evalMode is 3.
    QString keyWords;
    qint64 evalMode = 0;
    // 1 MP3, 0 WAV; another value has no file extension.
    qint64 audioFormat = 1;
    qint32 textMode = 0;
    qint32 rank = 100;
    QString sessionCategory;
    // 0 the microphone, 1 audio handed in, another value neither.
    qint32 audioSource = 0;
    bool wantsAudioPath = false;
    QString audioDirectory = defaultAudioDirectory();
    bool restoreAudioSesstionAfterRecord = true;
    bool vadEnable = false;
    float vadSensivity = 0;
    // Seconds.
    float vadDuration = 0;
    // Seconds; 0 or less, no limit.
    float maxRecordDuration = 0;
    QVariantMap extraInfos;

    // The parameters of the init package: extraInfos overwritten by "evalMode",
    // "textMode", "rank", "refText" (percent-encoded for the modes 10 to 12),
    // "audioFormat" ("mp3" for MP3 only), "refTextObj" and "keyWords".
    QVariantMap dictionaryValue() const;
    // "mp3", "wav", or a null text.
    QString audioPathExtension() const;
};
