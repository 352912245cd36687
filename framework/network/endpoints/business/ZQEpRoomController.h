#pragma once

#include <functional>

// What the endpoint business needs of the native classroom window: the alert
// that ends a classroom the platform cannot hold.
class ZQEpRoomController {
public:
    virtual ~ZQEpRoomController() = default;
    // Calls the completion, when given, once the user has ended the alert;
    // does nothing while such an alert is up.
    virtual void showClassTypeAlert(std::function<void()> completion) = 0;
};
