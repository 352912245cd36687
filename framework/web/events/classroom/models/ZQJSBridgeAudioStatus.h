/*
 * Maps one audio item between JSON and typed fields, with the property names as JSON keys, so
 * renaming a property changes what is read.
 */
#pragma once

#include "model/ZQBaseObject.h"

// One courseware audio item of the page; the client only downloads its src ahead.
class ZQJSBridgeAudioStatus : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString audio_id MEMBER audio_id)
    Q_PROPERTY(QString src MEMBER src)
    Q_PROPERTY(bool is_long MEMBER is_long)
    Q_PROPERTY(bool isLongAudio MEMBER isLongAudio)
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(QString cornerColor MEMBER cornerColor)
    Q_PROPERTY(double CornerSize MEMBER CornerSize)
    Q_PROPERTY(QString cornerStyle MEMBER cornerStyle)
public:
    QString audio_id;
    QString src;
    // is_long and isLongAudio are separate keys; neither is derived from the other.
    bool is_long = false;
    bool isLongAudio = false;
    double left = 0;
    double top = 0;
    QString cornerColor;
    // The capital C is part of the key, unlike in cornerColor and cornerStyle.
    double CornerSize = 0;
    QString cornerStyle;
};
