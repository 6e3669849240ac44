#pragma once
// The developer tools docked on the right, and the F12 key that shows and hides them: on its
// release, in the window's own controls and in the program's pages (the key router takes it from
// where it is the program's, and acts once per press). UI thread.

#include <QObject>
#include <QPoint>

#include <optional>

class QWidget;
class TBrowserHost;
class TKeyRouter;
class TWebBrowser;

class TDevToolsDock : public QObject
{
    Q_OBJECT
public:
    // host: the window's dock for them, hidden while they are closed.
    TDevToolsDock(TWebBrowser *browser, TBrowserHost *host, TKeyRouter *keys, QWidget *window);

    // The context menu's command, F12 and the tools menu: inspecting the element at inspectAt
    // (the page's coordinates) when given.
    void showDevTools(std::optional<QPoint> inspectAt = std::nullopt);
    void hideDevTools();
    void toggleDevTools();
    // Shown in the window, whether or not the window itself shows: what F12, the tools menu and the
    // context menu go by.
    bool isShown() const;

private:
    TWebBrowser *m_browser;
    TBrowserHost *m_host;
    QWidget *m_window;
};
