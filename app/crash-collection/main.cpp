// The crash-collection helper: TandeoCrashCollection <server name>.
#include "ZQCrashCollectionService.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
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
