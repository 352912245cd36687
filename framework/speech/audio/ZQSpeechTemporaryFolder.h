#pragma once

#include <QString>

// The folder of the speech client's temporary recordings ("zqcloudspeech.*"):
// one of the user's own, readable by nobody else (mode 0700), rather than the
// system's shared temporary folder, where another user could read the child's
// voice or plant a link in place of the file.
namespace ZQSpeechTemporaryFolder {

// The folder, made when missing; empty (with a log line) when it cannot be
// made private: it is a link, belongs to someone else, or refuses the mode.
QString path();
// A file of that name in the folder; empty when the folder cannot be had.
QString filePath(const QString& name);

} // namespace ZQSpeechTemporaryFolder
