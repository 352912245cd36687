#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The reference FlatBuffers compiler as an independent reader and builder of the
// package tables (tests/speech/packages/speech_packages.fbs).
namespace FlatcPeer {

// Decodes a buffer with the schema's root type (or the given one) to JSON; an
// empty object when flatc rejects it.
QJsonObject decode(const QByteArray& buffer, const QString& rootType = {});
// Builds a buffer from JSON with the reference builder.
QByteArray build(const QJsonObject& json, const QString& rootType = {});

} // namespace FlatcPeer
