#pragma once

#include <QString>

// The media server address of the settings.
namespace ZQRtcMediaServer {

// Whether the engines may use the address: wss:// or https://, or plain ws://
// or http:// to a loopback address only, since the signalling names the
// channel and the users in the clear. The reason, when not, goes to `why`.
bool isUsable(const QString& server, QString* why = nullptr);

} // namespace ZQRtcMediaServer
