#include "ZQAppServices.h"
#include "ZQBuildDefaults.h"
#include "ZQCrash.h"
#include "ZQStartWindow.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("Tandeo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tandeo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZQ_SHORT_VERSION));

    // A host role without its scheme would send every call of that role to no
    // address at all; better not to start than to run half broken.
    if (const QStringList problems = ZQSettings().hostRoleProblems(); !problems.isEmpty()) {
        for (const QString& problem : problems)
            std::fprintf(stderr, "TandeoMac cannot start: %s\n", qUtf8Printable(problem));
        return EXIT_FAILURE;
    }

    QApplication app(argc, argv);

    ZQAppServices services;
    ZQCrash::registerCrashCollection(QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                                     services.userDefaults);
    ZQStartWindow window(services, services.settings.value(ZQSettings::StartPage));
    window.show();
    return app.exec();
}
