// The crash-collection helper: TandeoCrashCollection <server name>.
#include "ZQCrashCollectionService.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The program that starts the helper hands down every descriptor it has not
// marked close-on-exec: the browser's files and sockets, its own output. The
// helper stays a minute after its last answer, beyond the program's end, and
// would keep them all open meanwhile.
void closeInheritedDescriptors() {
    if (close_range(3, ~0U, 0) == 0)
        return;
    rlimit limit{};
    const int last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                         ? int(std::min<rlim_t>(limit.rlim_cur, 65536))
                         : 1024;
    for (int fd = 3; fd < last; ++fd)
        close(fd);
}

} // namespace

int main(int argc, char** argv) {
    closeInheritedDescriptors();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 || arguments[1].isEmpty()) {
        std::fprintf(stderr, "usage: TandeoCrashCollection <server name>\n");
        return EXIT_FAILURE;
    }
    constexpr int IdleMs = 60000;
    ZQCrashCollectionService service(arguments[1], IdleMs);
    if (!service.listen())
        return EXIT_SUCCESS;
    QObject::connect(&service, &ZQCrashCollectionService::idle, &app, &QCoreApplication::quit);
    return app.exec();
}
