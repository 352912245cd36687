#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

// A Yes/No prompt laid over a page: a white box with a green rounded border,
// a text on the left and the No and Yes buttons on the right. The caller
// gives both buttons their click target and tag (the "tag" property).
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

    static QColor borderColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    QLabel* m_label;
    QPushButton* m_yesButton;
    QPushButton* m_noButton;
    QString m_alertText;
};
