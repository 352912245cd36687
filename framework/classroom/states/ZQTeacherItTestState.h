#pragma once

#include "ZQStudentItTestState.h"

#include <QVariantMap>
#include <memory>

class ZQPreClassTestManager;

// The device-test pages of a teacher: a student's, except that the network
// is measured by the pre-class test's download speed, whose level the page gets.
class ZQTeacherItTestState : public ZQStudentItTestState {
    Q_OBJECT
public:
    using ZQStudentItTestState::ZQStudentItTestState;
    ~ZQTeacherItTestState() override;

    // The bandwidth test in progress, while one is kept.
    std::shared_ptr<ZQPreClassTestManager> networkTestManager() const { return m_networkTestManager; }

    // A new bandwidth test, in place of any earlier one.
    void startTestNetwork() override;
    // Lets go of the test; one already started still reports while the state lives.
    void stopTestNetwork() override;
    // The level of the measured speed ("speed", in Mbit/s) goes to the page:
    // above 20 is 1, above 10 is 3, anything else 6.
    void onAllTaskCompletedNotify(const QVariantMap& result);

private:
    std::shared_ptr<ZQPreClassTestManager> m_networkTestManager;
};
