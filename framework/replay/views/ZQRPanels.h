#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class ZQMImageView;

namespace ZQRPanel {
// The one dark ground of the replay's panels and tile substitutes.
inline QColor background() {
    return QColor(38, 39, 65);
}
} // namespace ZQRPanel

// The whole-screen panel shown when the replay page or the teacher's
// recording cannot be loaded.
class ZQRPlayFailedView : public QWidget {
    Q_OBJECT
public:
    explicit ZQRPlayFailedView(QWidget* parent = nullptr);

    ZQMImageView* picture() const { return m_picture; }
    QLabel* message() const { return m_message; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZQMImageView* m_picture;
    QLabel* m_message;
};

// Stands in a tile for a participant whose recording fails.
class ZQRPlayerFailureView : public QWidget {
    Q_OBJECT
public:
    explicit ZQRPlayerFailureView(QWidget* parent = nullptr);

    ZQMImageView* imgError() const { return m_imgError; }
    QLabel* labMsg() const { return m_labMsg; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_inner;
    ZQMImageView* m_imgError;
    QLabel* m_labMsg;
};

// Stands in a classmate's tile on a device too weak to show other students.
// `screenRadio` scales its texts (the classroom's screen ratio).
class ZQRDeviceLimitView : public QWidget {
    Q_OBJECT
public:
    explicit ZQRDeviceLimitView(double screenRadio, QWidget* parent = nullptr);

    ZQMImageView* imgPortrait() const { return m_imgPortrait; }
    QLabel* labTitle() const { return m_labTitle; }
    QLabel* labSubtitle() const { return m_labSubtitle; }
    QWidget* box() const { return m_box; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_radio;
    QWidget* m_box;
    ZQMImageView* m_imgPortrait;
    QLabel* m_labTitle;
    QLabel* m_labSubtitle;
};

// Stands in a classmate's tile as a plain portrait.
class ZQRPortraitView : public QWidget {
    Q_OBJECT
public:
    explicit ZQRPortraitView(QWidget* parent = nullptr);

    ZQMImageView* imgPortrait() const { return m_imgPortrait; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZQMImageView* m_imgPortrait;
};
