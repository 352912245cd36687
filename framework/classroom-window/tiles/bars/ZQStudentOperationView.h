#pragma once

#include <QWidget>

class ZQMButton;
class ZQRoleSource;

// The button bar the teacher sees on a student's tile: a star for the
// student, the student's microphone, camera and mouse, and in the state
// overlay a restore button above the star. The command mask gives the
// microphone, camera and mouse buttons their images and tooltips; the overlay
// that holds the bar connects the buttons. The buttons scale with the bar's
// width (r = width ÷ 168, at most 1); the bar is one button high, or two
// buttons and 4 points with the restore button.
class ZQStudentOperationView : public QWidget {
    Q_OBJECT

public:
    static constexpr quint64 MouseAllowed = 0x01;
    static constexpr quint64 CameraOn = 0x02;
    static constexpr quint64 MicrophoneOn = 0x04;
    static constexpr qreal ButtonSide = 32;
    static constexpr qreal RowGap = 4;

    // The state overlay's bar, with its restore button.
    explicit ZQStudentOperationView(const ZQRoleSource& role, QWidget* parent = nullptr);
    // The command overlay's bar, without restore button.
    static ZQStudentOperationView* forCommand(const ZQRoleSource& role, QWidget* parent = nullptr);

    bool restoreable() const { return m_restoreable; }

    // The scale r: 1 while the stored value is not above 0.
    qreal radio() const { return m_radio > 0 ? m_radio : 1.0; }
    // Stores min(value, 1); a change relays the buttons out with it.
    void setRadio(qreal value);
    // Buttons of 32 × the value; 0 changes nothing.
    void relayoutViewBy(qreal value);

    // Runs the layout pass for that width and answers the bar's height there.
    qreal fittingHeight(qreal width);
    qreal buttonSide() const { return m_side; }

    void refreshCommandBy(quint64 mask);
    // Enables the star button again.
    void resetBtnStar();

    ZQMButton* btnMicophone() const { return m_btnMicophone; }
    ZQMButton* btnCamera() const { return m_btnCamera; }
    ZQMButton* btnMouse() const { return m_btnMouse; }
    ZQMButton* btnStar() const { return m_btnStar; }
    // Null on the command overlay's bar.
    ZQMButton* btnRestore() const { return m_btnRestore; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZQStudentOperationView(const ZQRoleSource& role, bool restoreable, QWidget* parent);
    void setupView();
    ZQMButton* makeButton(const QString& normal, const QString& hover, const char* tooltip);
    void setLook(ZQMButton* button, bool set, const QString& normal, const QString& hover,
                 const char* tooltip, const QString& clearNormal, const QString& clearHover,
                 const char* clearTooltip);
    void placeButtons();

    const ZQRoleSource& m_role;
    bool m_restoreable;
    qreal m_radio = 0;
    qreal m_side = ButtonSide;

    ZQMButton* m_btnStar = nullptr;
    ZQMButton* m_btnMicophone = nullptr;
    ZQMButton* m_btnCamera = nullptr;
    ZQMButton* m_btnMouse = nullptr;
    ZQMButton* m_btnRestore = nullptr;
};
