#pragma once

#include "classroom-window/tiles/ZQMWeak.h"
#include "platform/threading/ZQTimerSource.h"
#include "replay/controls/ZQRPlayerControlProtocols.h"

#include <QPointer>
#include <QWidget>

class ZQMButton;
class ZQMImageView;
class ZQRPlayFailedView;
class ZQRPlayerContainerView;

// The replay screen's root view, lowest first: a background picture, the
// video area (the replay page's browser and the tiles above it) and the
// player container with its control bar, which leaves a band of 80 along
// the top where presses reach the page. On demand an error panel covers it
// all, with a back button above it.
class ZQReplayView : public QWidget, public ZQRPlayerControlProtocol {
    Q_OBJECT

public:
    static constexpr qreal PageBand = 80;

    explicit ZQReplayView(QWidget* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());

    // The page's browser fills the video area.
    void configurePPTWebView(QWidget* view);
    void configureControlDelegate(ZQMWeak<ZQRPlayerControlDelegate> delegate);
    void configureCardContainer(QWidget* view, const QRectF& frame);

    void refreshTime(const QString& current, const QString& end) override;
    void changeBtnState(uint state) override;
    void seekToPercent(double fraction) override;
    void showBuffering(bool show) override;
    void playAutomatically();

    void showError();
    void hideError();

    QWidget* contentContainer() const { return m_contentContainer; }
    ZQRPlayerContainerView* containerView() const { return m_containerView; }
    ZQMImageView* imgBG() const { return m_imgBG; }
    // Made on first use; in the view only while the error panel is.
    ZQMButton* btnBack();
    ZQRPlayFailedView* errorView();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A press that reaches the root view ends there.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ZQMImageView* m_imgBG;
    QWidget* m_contentContainer;
    ZQRPlayerContainerView* m_containerView;
    QPointer<QWidget> m_webView;
    ZQRPlayFailedView* m_errorView = nullptr;
    ZQMButton* m_btnBack = nullptr;
};
