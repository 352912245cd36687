#pragma once

#include <QString>

// The program's log: every Qt log line goes to the console and to a daily file
// in the log folder. Every file is kept: support reads old days' files.
namespace ZQLogging {

// Safe to call more than once: the first call sets the log up, later ones
// change nothing.
void setup(const QString& folder);

// Writes what is buffered to the files.
void flush();

} // namespace ZQLogging
