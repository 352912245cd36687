#pragma once

#include <QWidget>

class QLabel;

// The bar's network image for a signal level; the image fills the view.
class ZQMNetStatusView : public QWidget {
    Q_OBJECT

public:
    explicit ZQMNetStatusView(QWidget* parent = nullptr);

    void setNetStatus(qint64 level);

    QLabel* imageView() const { return m_imageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_imageView;
};
