#include "TandeoMac.h"
#include "ZQAppStyle.h"
#include "ZQBuildDefaults.h"
#include "ZQCrash.h"
#include "ZQQuitSignals.h"
#include "ZQSingleInstance.h"

#include <QApplication>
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

    int quitSignal = 0;
    int code = EXIT_SUCCESS;
    {
        QApplication app(argc, argv);
        QApplication::setStyle(new ZQAppStyle);
        // A quit signal ends the run as the window's close does, through the
        // end of the event loop and the teardown below; one that comes while
        // the program starts does so once its event loop runs.
        ZQQuitSignals quitSignals;
        QObject::connect(&quitSignals, &ZQQuitSignals::quitRequested, &app,
                         [](int) { QCoreApplication::exit(EXIT_SUCCESS); });
        // What the desktop opened the program with ("tandeo" URLs), after the
        // toolkit took its own options.
        const QStringList arguments = app.arguments().mid(1);

        ZQSingleInstance instance(ZQSingleInstance::standardName());
        if (instance.sendToRunning(arguments))
            return EXIT_SUCCESS;
        instance.listen();

        TandeoMac program;
        ZQCrash::registerCrashCollection(program.services.crashCollection.cacheFolder,
                                         program.services.userDefaults);
        QObject::connect(&instance, &ZQSingleInstance::argumentsReceived, &program.delegate,
                         [&program](const QStringList& handedOver) { program.takeLaterStart(handedOver); });
        for (const QString& argument : arguments)
            program.delegate.handleURLEvent(argument);
        program.start();
        code = app.exec();
        quitSignal = quitSignals.received();
    }
    // The parent learns that the signal ended the program, once all is written.
    if (quitSignal != 0)
        ZQQuitSignals::endBy(quitSignal);
    return code;
}
