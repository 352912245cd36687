#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class ZQNSView;
class ZQRoleSource;

// The error page's content: a picture, the advice text, a round-ended reload
// button and a line-change button under a separator line. The reload button's
// action is the owner's; the line-change button runs `changeDomainBlock`.
class ZQMacErrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 400;
    static constexpr int Height = 436;

    explicit ZQMacErrorView(const ZQRoleSource& role, QWidget* parent = nullptr);

    QLabel* errorImgView() const { return m_errorImgView; }
    QLabel* errorTipLabel() const { return m_errorTipLabel; }
    QPushButton* refreshBtn() const { return m_refreshBtn; }
    QPushButton* buttonEn() const { return m_buttonEn; }
    ZQNSView* line() const { return m_line; }

    std::function<void()> changeDomainBlock() const { return m_changeDomainBlock; }
    void setChangeDomainBlock(std::function<void()> block) { m_changeDomainBlock = std::move(block); }

    // A plain title in the standard text colour, replacing the green one the
    // view starts with.
    void setRefreshTitle(const QString& title);
    // Whether the reload title is still the green one.
    bool hasStyledRefreshTitle() const { return m_styledTitle; }

    // The line-change button's action.
    void buttonClick();

    QSize sizeHint() const override { return QSize(Width, Height); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void awakeFromNib();
    void styleRefreshButton();

    QLabel* m_errorImgView;
    QLabel* m_errorTipLabel;
    QPushButton* m_refreshBtn;
    QPushButton* m_buttonEn;
    ZQNSView* m_line;
    std::function<void()> m_changeDomainBlock;
    const ZQRoleSource& m_role;
    bool m_styledTitle = false;
    // The button's ends are round once it has its height.
    bool m_laidOut = false;
};
