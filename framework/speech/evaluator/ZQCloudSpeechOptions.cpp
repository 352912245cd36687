/*
 * Derives from the options of one evaluation the folder and extension of its recording and the
 * parameter map of its init package. Each call reads the fields as they are then and keeps
 * nothing.
 */
#include "ZQCloudSpeechOptions.h"

#include "speech/service/ZQCloudSpeechEncoding.h"

#include <QDir>
#include <QStandardPaths>

QString ZQCloudSpeechOptions::defaultAudioDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("ZQCloudSpeech"));
}

QVariantMap ZQCloudSpeechOptions::dictionaryValue() const {
    // Starting from extraInfos lets the inserts below win: an extra "rank" of "5" becomes "100"
    // when rank is 100.
    QVariantMap parameters = extraInfos;
    parameters.insert(QStringLiteral("evalMode"), QString::number(evalMode));
    parameters.insert(QStringLiteral("textMode"), QString::number(textMode));
    parameters.insert(QStringLiteral("rank"), QString::number(rank));
    // A null text leaves the key out, while an empty one is still sent as an empty value.
    if (!refText.isNull()) {
        const bool encoded = evalMode == 10 || evalMode == 11 || evalMode == 12;
        parameters.insert(QStringLiteral("refText"),
                          encoded ? ZQCloudSpeech::urlEncodedString(refText) : refText);
    }
    if (audioFormat == 1)
        parameters.insert(QStringLiteral("audioFormat"), QStringLiteral("mp3"));
    if (textMode != 0)
        parameters.insert(QStringLiteral("refTextObj"), refTextObj);
    if (evalMode == 3)
        parameters.insert(QStringLiteral("keyWords"), keyWords);
    return parameters;
}

QString ZQCloudSpeechOptions::audioPathExtension() const {
    if (audioFormat == 1)
        return QStringLiteral("mp3");
    if (audioFormat == 0)
        return QStringLiteral("wav");
    return {};
}
