#pragma once

#include "ZQChatBoxDelegate.h"
#include "ZQChatModelProtocol.h"
#include "ZQChatTableView.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class ZQChatContentView;
class ZQChatInputView;
class ZQUserManager;

// The teacher's chat box in the classroom window: a title bar with a close
// button, the list of messages and an input with a send button. It hands
// typed text to its delegate and shows the rows it is given; the user's own
// messages (by the logged-in user's id) stand apart. Dragging the title bar
// moves the box, but never past an edge of the view it is in.
class ZQChatBoxView : public QWidget, private ZQChatTableDataSource {
    Q_OBJECT
public:
    using Row = std::shared_ptr<const ZQChatModelProtocol>;

    static constexpr int BarHeight = 32;
    static constexpr int ListHeight = 348;
    static constexpr int InputHeight = 80;
    static constexpr QSize SendSize{60, 26};
    static constexpr int SendInset = 14;

    explicit ZQChatBoxView(const ZQUserManager& user, QWidget* parent = nullptr);

    bool isFlipped() const { return true; }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setChatDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_chatDelegate = delegate;
    }
    ZQChatBoxDelegate* chatDelegate() const { return m_delegateOwner ? m_chatDelegate : nullptr; }

    // Appends the rows and scrolls to the last one.
    void addChatData(const QList<Row>& rows);
    QList<Row> chatData() const { return m_chatData; }
    // Success empties the input; failure lets the user send the text again.
    void sendTxtMsgSuccess(bool success);
    void hideSelf();
    void sendMessage();
    void sendBtnEnable(bool enable);

    ZQChatContentView* topBar() const { return m_topBar; }
    QLabel* msgLabel() const { return m_msgLabel; }
    QPushButton* hideBtn() const { return m_hideBtn; }
    ZQChatTableView* chatTableView() const { return m_chatTableView; }
    ZQChatContentView* inputContentView() const { return m_inputContentView; }
    ZQChatInputView* msgInputView() const { return m_msgInputView; }
    QPushButton* sendBtn() const { return m_sendBtn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int numberOfRows() const override;
    qreal heightOfRow(int row) const override;
    ZQChatBaseCell* viewForRow(int row) override;

    void layoutParts();
    QPointF pointerInSuperview(const QMouseEvent* event) const;

    const ZQUserManager& m_user;
    QPointer<QObject> m_delegateOwner;
    ZQChatBoxDelegate* m_chatDelegate = nullptr;
    QList<Row> m_chatData;
    QPointF m_lastMovePoint;
    bool m_dragging = false;

    ZQChatContentView* m_topBar = nullptr;
    QLabel* m_msgLabel = nullptr;
    QPushButton* m_hideBtn = nullptr;
    ZQChatTableView* m_chatTableView = nullptr;
    ZQChatContentView* m_inputContentView = nullptr;
    ZQChatInputView* m_msgInputView = nullptr;
    QPushButton* m_sendBtn = nullptr;
};
