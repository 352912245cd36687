#pragma once

// Tells whether the logged-in user is a teacher; everything that picks texts,
// paths or hosts by role asks one of these at the moment it needs the role.
class ZQRoleSource {
public:
    virtual ~ZQRoleSource() = default;
    virtual bool isTeacher() const = 0;
};
