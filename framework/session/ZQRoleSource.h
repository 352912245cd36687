#pragma once

// Tells whether the logged-in user is a teacher; everything that picks texts,
// paths or hosts by role asks one of these at the moment it needs the role.
class ZQRoleSource {
public:
    virtual ~ZQRoleSource() = default;
    virtual bool isTeacher() const = 0;
    // A role may be neither: a user record of another type, or nobody logged in.
    virtual bool isStudent() const { return !isTeacher(); }
};
