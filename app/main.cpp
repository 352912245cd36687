#include "ZQStartWindow.h"
#include "platform/settings/ZQSettings.h"

#include <QApplication>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("Tandeo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tandeo"));
    QApplication app(argc, argv);

    ZQStartWindow window(ZQSettings::shared().value(ZQSettings::StartPage));
    window.show();
    return app.exec();
}
