#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

// A yes/no prompt laid over a page: a text and two buttons whose click target
// and tag the caller sets (the tag as the "tag" property of each button).
class ZQCheckAlert : public QWidget {
    Q_OBJECT
public:
    explicit ZQCheckAlert(const QRect& frame = {}, QWidget* parent = nullptr);

    // An empty text is ignored: the prompt keeps what it shows.
    void setAlertText(const QString& text);
    QString alertText() const { return m_alertText; }

    QPushButton* yesButton() const { return m_yesButton; }
    QPushButton* noButton() const { return m_noButton; }
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
    QPushButton* m_yesButton;
    QPushButton* m_noButton;
    QString m_alertText;
};
