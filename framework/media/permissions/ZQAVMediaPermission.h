#pragma once

#include "ZQPermissions.h"

#include <functional>
#include <memory>

// Where the capture authorisation of a device kind comes from. Linux desktops
// have no capture prompt: the default source answers "allowed" and never asks.
class ZQCaptureAuthorization {
public:
    virtual ~ZQCaptureAuthorization() = default;
    virtual ZQPermissions::Status status(ZQPermissions::Type permissionType) const = 0;
    // Asks the user; the answer (granted or not) may come on any thread.
    virtual void request(ZQPermissions::Type permissionType, std::function<void(bool granted)> answer) = 0;

    static std::shared_ptr<ZQCaptureAuthorization> systemDefault();
};

class ZQAVMediaPermission : public ZQPermissions, public std::enable_shared_from_this<ZQAVMediaPermission> {
    Q_OBJECT
public:
    enum MediaType { Video = 1, Audio = 2 };

    // Nothing for a type other than camera or microphone.
    static std::shared_ptr<ZQAVMediaPermission>
    create(Type permissionType,
           std::shared_ptr<ZQCaptureAuthorization> authorization = ZQCaptureAuthorization::systemDefault());

    MediaType mediaType() const { return m_mediaType; }

    Status permissionStatus() const override;
    void requestPermission() override;

private:
    ZQAVMediaPermission(Type permissionType, std::shared_ptr<ZQCaptureAuthorization> authorization);

    MediaType m_mediaType;
    std::shared_ptr<ZQCaptureAuthorization> m_authorization;
};
