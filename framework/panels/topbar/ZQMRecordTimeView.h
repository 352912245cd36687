#pragma once

#include <QWidget>

class QLabel;

// The bar's clock: a clock icon and the class time beside it.
class ZQMRecordTimeView : public QWidget {
    Q_OBJECT

public:
    explicit ZQMRecordTimeView(QWidget* parent = nullptr);

    // Shows "****" for no text.
    void setRecordTime(const QString& text);

    QLabel* iconView() const { return m_iconView; }
    QLabel* timeLabel() const { return m_timeLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_iconView;
    QLabel* m_timeLabel;
};
