#pragma once

#include <QWidget>

class ZQChatModelProtocol;

// A cell of the chat box's message list, reused for any row whose model names
// its identifier.
class ZQChatBaseCell : public QWidget {
    Q_OBJECT
public:
    explicit ZQChatBaseCell(const QString& identifier, QWidget* parent = nullptr);

    QString identifier() const { return m_identifier; }

    // Shows the row. `ownUserId` is the logged-in user's, for cells that show
    // the user's own messages apart.
    virtual void configModel(const ZQChatModelProtocol& model, quint64 ownUserId);

private:
    QString m_identifier;
};
