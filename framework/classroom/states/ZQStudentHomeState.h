#pragma once

#include "ZQStudentItTestState.h"

// The student's home page: it takes every device-test event a student's
// device-test page takes.
class ZQStudentHomeState : public ZQStudentItTestState {
    Q_OBJECT
public:
    using ZQStudentItTestState::ZQStudentItTestState;
};
