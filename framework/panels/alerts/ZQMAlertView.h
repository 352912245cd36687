#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class ZQMAlertNSButton;

// The content of the classroom alert: a dark box centred over the whole view
// it is put on, with the message above a row of buttons. The view swallows
// the clicks around the box. Pressing a button hands its index to the tap
// block, then runs the dismiss block, then takes the alert away.
class ZQMAlertView : public QWidget {
    Q_OBJECT

public:
    using TapBlock = std::function<void(int index)>;
    using DismissBlock = std::function<void()>;

    static constexpr int BoxWidth = 320;

    ZQMAlertView(const QString& message, const QStringList& titles, TapBlock tapBlock,
                 QWidget* parent = nullptr);

    // A new alert laid over `view`, filling it and following its size.
    static ZQMAlertView* showAlertOn(QWidget* view, const QString& message, const QStringList& titles,
                                     TapBlock tapBlock);

    QString message() const { return m_message; }
    QStringList titles() const { return m_titles; }
    void setDismissBlock(DismissBlock block) { m_dismissBlock = std::move(block); }

    QWidget* viewBox() const { return m_viewBox; }
    QLabel* label() const { return m_label; }
    // The row of buttons; it stays centred on the box, wider than it with
    // three titles or more.
    QWidget* buttonRow() const { return m_buttonRow; }
    QList<ZQMAlertNSButton*> buttons() const { return m_buttons; }

    // Takes the alert off the view it is on.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutBtns(const QStringList& titles);
    void btnClick(int tag);
    void layoutBox();

    const QString m_message;
    const QStringList m_titles;
    TapBlock m_btnBlock;
    DismissBlock m_dismissBlock;

    QWidget* m_viewBox;
    QLabel* m_label;
    QWidget* m_buttonRow;
    QList<ZQMAlertNSButton*> m_buttons;
    QPointer<QWidget> m_followed;
};
