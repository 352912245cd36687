#include "ZQAppServices.h"
#include "ZQBuildDefaults.h"
#include "ZQStartWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("Tandeo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tandeo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZQ_SHORT_VERSION));
    QApplication app(argc, argv);

    ZQAppServices services;
    ZQStartWindow window(services, services.settings.value(ZQSettings::StartPage));
    window.show();
    return app.exec();
}
