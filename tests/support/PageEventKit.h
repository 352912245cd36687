#pragma once

#include <QJsonValue>
#include <functional>
#include <memory>

// Page events as the bridge hands them to native code.
namespace PageEventKit {

// An event of type T with the page's parameters decoded, as the bridge makes it
// from a page message.
template <class T> std::shared_ptr<T> decoded(const QJsonValue& params) {
    auto made = std::make_shared<T>();
    made->eventName = T::eventKey();
    made->params = params;
    made->decodeParams();
    return made;
}

// An event of type T with its fields set by `fill`, as native code makes one to
// send.
template <class T> std::shared_ptr<T> filled(std::function<void(T&)> fill = {}) {
    auto made = std::make_shared<T>();
    made->eventName = T::eventKey();
    if (fill)
        fill(*made);
    return made;
}

} // namespace PageEventKit
