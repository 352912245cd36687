#pragma once

#include <QDate>
#include <QString>

// The program's log: every Qt log line goes to the console and to a daily file
// in the log folder. The files of the last KeptDays days that have one stay,
// for support to read; older ones go.
namespace ZQLogging {

inline constexpr int KeptDays = 30;

// Safe to call more than once: the first call sets the log up, later ones
// change nothing.
void setup(const QString& folder);

// Writes what is buffered to the files.
void flush();

// Removes the daily files of the folder beyond the newest KeptDays, as of
// today; other files stay.
void removeOldFiles(const QString& folder, QDate today);

} // namespace ZQLogging
