#pragma once

#include <QWidget>

class QLabel;
class ZQRoleSource;

// What a tile's slot shows while its participant is not in the classroom: a
// picture of a teacher or a student with a line or two below it, on the
// tiles' dark background. The texts depend on who looks (the logged-in role)
// and at whom (the tile's user); students read fixed Chinese texts, teachers
// their string table's. Sizes follow the classroom's screen ratio, read once.
class ZQMPlaceholderView : public QWidget {
    Q_OBJECT
public:
    static QColor backgroundColor() { return QColor(60, 60, 93); }

    // `isTeacher`: the tile's user is a teacher. The ratio is the classroom
    // screen's width over 1920.
    ZQMPlaceholderView(bool isTeacher, const ZQRoleSource& viewer, double screenRatio,
                       QWidget* parent = nullptr);

    bool isTeacher() const { return m_isTeacher; }
    QLabel* labTitle() const { return m_labTitle; }
    QLabel* labSubtitle() const { return m_labSubtitle; }
    QLabel* imgPlaceholder() const { return m_imgPlaceholder; }
    QWidget* viewBottom() const { return m_viewBottom; }

    // An empty seat: the picture alone; the layout stays as it is.
    void hideTitleAndRefreshLayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutViews();

    bool m_isTeacher;
    double m_ratio;
    QLabel* m_labTitle;
    QLabel* m_labSubtitle;
    QLabel* m_imgPlaceholder;
    QWidget* m_viewBottom;
};
