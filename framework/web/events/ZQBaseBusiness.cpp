#include "ZQBaseBusiness.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>

Q_LOGGING_CATEGORY(lcBusiness, "tandeo.business")

ZQBaseBusiness::ZQBaseBusiness(QObject* parent)
    : QObject(parent) {}

ZQBaseBusiness::ZQBaseBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, QObject* parent)
    : QObject(parent)
    , m_jsCenter(std::move(jsCenter)) {}

void ZQBaseBusiness::ready() {
    registerJSEvents();
}

QByteArray ZQBaseBusiness::handlerMethodName(const QString& className) {
    return QByteArrayLiteral("handle") + className.toLatin1();
}

void ZQBaseBusiness::registerJSEvents() {
    if (!m_jsCenter)
        return;
    for (const QString& className : jsEvents()) {
        const auto cls = ZQJSEventClass::named(className);
        if (!cls) {
            qCWarning(lcBusiness) << "no event class named" << className;
            continue;
        }
        const QByteArray signature = handlerMethodName(className) + "(ZQJSBridgeEventPtr)";
        QPointer<ZQBaseBusiness> weak(this);
        m_jsCenter->registerJSEvent(*cls, [weak, signature](const ZQJSBridgeEventPtr& event) {
            if (!weak)
                return;
            const int index = weak->metaObject()->indexOfMethod(signature.constData());
            if (index < 0)
                return;
            weak->metaObject()->method(index).invoke(weak.data(), Qt::DirectConnection,
                                                     Q_ARG(ZQJSBridgeEventPtr, event));
        });
    }
}
