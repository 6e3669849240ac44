#pragma once
// A control that hosts one engine window (a browser's view or the developer tools) and keeps it
// filling its client area. UI thread only.

#include <QPointer>
#include <QWidget>

class TBrowserHost : public QWidget
{
    Q_OBJECT
public:
    explicit TBrowserHost(QWidget *parent = nullptr);

    // Fits the hosted window to the client area; nothing while no window is hosted.
    void updateSize();

    // For the engine layer: the window this host holds (null when none).
    void setHostedWindow(QWidget *window);
    QWidget *hostedWindow() const { return m_hosted; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Keys the hosted window's page did not consume come back here; they stop at the host, so the
    // window's own controls never take them for theirs.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_hosted;
};
