#pragma once

#include <QString>

// Told what the user does in the chat box: sends a text, or closes the box.
class ZQChatBoxDelegate {
public:
    virtual ~ZQChatBoxDelegate() = default;
    virtual void sendTxtMsg(const QString& text) = 0;
    virtual void hideChatView() = 0;
};
