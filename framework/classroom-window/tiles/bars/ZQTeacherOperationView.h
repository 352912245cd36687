#pragma once

#include <QWidget>

class ZQMButton;
class ZQRoleSource;

// The button bar of the teacher's own tile: stars for all students, all
// students on stage, all students' microphones and mice along the bottom, the
// teacher's own microphone and camera and the restore button above the first
// three. The command mask gives each mask-driven button its image and tooltip;
// the overlay that holds the bar connects the buttons. The buttons scale with
// the bar's width (r = width ÷ 168, at most 1); the bar is two buttons and
// 4 points high.
class ZQTeacherOperationView : public QWidget {
    Q_OBJECT

public:
    static constexpr quint64 CameraOn = 0x02;
    static constexpr quint64 MicrophoneOn = 0x04;
    static constexpr quint64 StudentsMicrophonesOn = 0x08;
    static constexpr quint64 StudentsMiceAllowed = 0x10;
    static constexpr quint64 AllOnStageOffered = 0x20;
    static constexpr qreal ButtonSide = 32;
    static constexpr qreal RowGap = 4;

    explicit ZQTeacherOperationView(const ZQRoleSource& role, QWidget* parent = nullptr);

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
    // Disabled, the all-on-stage button shows its disabled image, offers no
    // tooltip and takes no click.
    void btnAllStageEnable(bool enabled);
    quint64 currentState() const { return m_currentState; }

    ZQMButton* btnMicophone() const { return m_btnMicophone; }
    ZQMButton* btnCamera() const { return m_btnCamera; }
    ZQMButton* btnMouse() const { return m_btnMouse; }
    ZQMButton* btnSSMicophone() const { return m_btnSSMicophone; }
    ZQMButton* btnAllStar() const { return m_btnAllStar; }
    ZQMButton* btnAllStage() const { return m_btnAllStage; }
    ZQMButton* btnRestore() const { return m_btnRestore; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZQMButton* makeButton(const QString& normal, const QString& hover, const char* tooltip);
    void setLook(ZQMButton* button, bool set, const QString& normal, const QString& hover,
                 const char* tooltip, const QString& clearNormal, const QString& clearHover,
                 const char* clearTooltip);
    void showStageLook();
    void placeButtons();

    const ZQRoleSource& m_role;
    qreal m_radio = 0;
    qreal m_side = ButtonSide;
    quint64 m_currentState = 0;

    ZQMButton* m_btnMicophone;
    ZQMButton* m_btnCamera;
    ZQMButton* m_btnRestore;
    ZQMButton* m_btnAllStar;
    ZQMButton* m_btnAllStage;
    ZQMButton* m_btnSSMicophone;
    ZQMButton* m_btnMouse;
};
