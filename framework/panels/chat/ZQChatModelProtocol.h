#pragma once

#include <QString>

class ZQChatBaseCell;

// A row of the chat box: it makes its own cell, names the cells it can reuse
// and knows its height.
class ZQChatModelProtocol {
public:
    virtual ~ZQChatModelProtocol() = default;
    virtual ZQChatBaseCell* makeTableCellView() const = 0;
    virtual QString cellIdnString() const = 0;
    virtual qreal cellHeight() const = 0;
};
