#pragma once

#include <QString>

// A crashing child for the crash-capture tests: the test program runs itself
// again on one of its disabled tests, which installs the capture for a cache
// folder handed over in the environment and writes through a null pointer.
namespace CrashTestSupport {

// Runs this test program on the disabled test `gtestFilter` names with the
// cache folder in its environment; answers how it ended (waitpid's status),
// -1 when it could not be run.
int runChild(const char* gtestFilter, const QString& cacheFolder);

// In the child: installs the capture for the cache folder it was handed,
// without a core file, and writes through a null pointer.
void crashThroughNullPointer();

} // namespace CrashTestSupport
