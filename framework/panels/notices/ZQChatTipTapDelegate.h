#pragma once

// Told when the user clicks a chat banner; the classroom window opens its chat
// box.
class ZQChatTipTapDelegate {
public:
    virtual ~ZQChatTipTapDelegate() = default;
    virtual void afterChatViewTap() = 0;
};
