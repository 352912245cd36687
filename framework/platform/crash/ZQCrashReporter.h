#pragma once

#include <QString>

// The crash capture of the process: handlers of the fatal signals, on a stack
// of their own, that write a marker file and a report (the signal and the
// backtrace) with async-signal-safe calls only, then let the signal take its
// default action. Nothing else runs in the crashing process: what the crash
// means for the program is read from the marker at the next start.
namespace ZQCrashReporter {

// Installs the handlers once per process; later calls change nothing and
// answer whether the first one succeeded. The report goes into
// `reportFolder` (made here) under a name fixed now.
bool install(const QString& reportFolder, const QString& markerPath);

} // namespace ZQCrashReporter
