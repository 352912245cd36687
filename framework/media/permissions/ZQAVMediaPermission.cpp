/*
 * Answers and requests camera or microphone permission by passing both to a ZQCaptureAuthorization
 * source. The source's yes or no becomes Authorized or Denied and reaches the delegate on the main
 * thread. The default source grants at once.
 */
#include "ZQAVMediaPermission.h"

#include "platform/threading/ZQMainThread.h"

namespace {
class GrantedCaptureAuthorization : public ZQCaptureAuthorization {
public:
    ZQPermissions::Status status(ZQPermissions::Type) const override { return ZQPermissions::Authorized; }
    // Answers inside the call, so the caller's callback runs before request() returns.
    void request(ZQPermissions::Type, std::function<void(bool)> answer) override { answer(true); }
};
} // namespace

std::shared_ptr<ZQCaptureAuthorization> ZQCaptureAuthorization::systemDefault() {
    // One instance, created on first use, serves all callers; it holds no state.
    static const auto granted = std::make_shared<GrantedCaptureAuthorization>();
    return granted;
}

std::shared_ptr<ZQAVMediaPermission>
ZQAVMediaPermission::create(Type permissionType, std::shared_ptr<ZQCaptureAuthorization> authorization) {
    if (permissionType != Camera && permissionType != Microphone)
        return nullptr;
    // The constructor is private, which rules out make_shared. Ownership by a shared_ptr is
    // required, as requestPermission() calls shared_from_this().
    return std::shared_ptr<ZQAVMediaPermission>(
        new ZQAVMediaPermission(permissionType, std::move(authorization)));
}

ZQAVMediaPermission::ZQAVMediaPermission(Type permissionType,
                                         std::shared_ptr<ZQCaptureAuthorization> authorization)
    : ZQPermissions(permissionType)
    , m_mediaType(permissionType == Camera ? Video : Audio)
    , m_authorization(std::move(authorization)) {}

// Asks the source each time and caches nothing, so a changed decision shows at the next call.
ZQPermissions::Status ZQAVMediaPermission::permissionStatus() const {
    return m_authorization->status(permissionType());
}

void ZQAVMediaPermission::requestPermission() {
    // The request keeps the object alive until the answer comes, however
    // long the caller keeps it; the delegate hears it on the main thread.
    m_authorization->request(permissionType(), [self = shared_from_this()](bool granted) {
        ZQMainThread::run([self, granted] { self->tellDelegate(granted ? Authorized : Denied); });
    });
}
