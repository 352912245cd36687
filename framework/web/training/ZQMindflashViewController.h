#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;
class ZQNotificationCenter;
class ZQRoleSource;

// The training-site panel laid over the window's content: a green bar with a
// back button and the course title, over a browser of its own that shows the
// training page. The page's URL names the teacher ("assignUserId"), the
// course ("courseId") and its title ("text"); those items stay out of the URL
// the browser loads. Whenever the panel disappears it reports the teacher's
// exit from the course, when both ids are known (ZQTrainingExitReport).
class ZQMindflashViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int NavbarHeight = 60;
    static constexpr int WebViewTopInset = 15;
    static constexpr int BackButtonLeft = 50;
    static constexpr int BackButtonTop = 5;
    static constexpr int BackButtonSize = 50;
    static constexpr int TitleHeight = 35;
    static constexpr int TitleInset = 120;

    // What the panel reads from a training page's URL.
    struct TrainingPage {
        QUrl url; // without the three items, the others in their order
        std::optional<QString> userId;
        std::optional<QString> courseId;
        std::optional<QString> courseTitle;
    };
    static TrainingPage readTrainingUrl(const QString& url);

    // The centre hears the reload request of the exit report and must outlive
    // the report; the role picks the panel's title. Without a profile the
    // browser uses the default one. The panel covers its parent and follows
    // its size.
    ZQMindflashViewController(ZQNotificationCenter& notifications, const ZQRoleSource& role,
                              QWebEngineProfile* profile = nullptr, QWidget* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    QString token() const { return m_token; }
    void setToken(const QString& token) { m_token = token; }

    // Builds the panel; runs once, on first show at the latest. Without a URL
    // the panel stays empty.
    void ensureViewLoaded();

    std::optional<QString> userId() const { return m_page.userId; }
    std::optional<QString> courseId() const { return m_page.courseId; }
    QWidget* navbar() const { return m_navbar; }
    QPushButton* backBtn() const { return m_backBtn; }
    QWebEngineView* webView() const { return m_webView; }
    QLabel* textField() const { return m_textField; }

    // The back button's action: the panel goes away.
    void backAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWebView();
    void buildNavbar();
    void layoutViews();
    void reportExit();

    ZQNotificationCenter& m_notifications;
    const ZQRoleSource& m_role;
    QPointer<QWebEngineProfile> m_profile;
    QString m_url;
    QString m_token;
    TrainingPage m_page;
    bool m_viewLoaded = false;
    QWidget* m_navbar = nullptr;
    QPushButton* m_backBtn = nullptr;
    QWebEngineView* m_webView = nullptr;
    QLabel* m_textField = nullptr;
};
