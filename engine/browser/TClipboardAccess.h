#pragma once
// Inside the engine layer only: lets one page's script write the clipboard for a while after the
// user's own action in its view (a click, a key), as Chrome's copy on a click, and at no other time.
// The engine's clipboard setting is on from the user's press until ActionLifetimeMs after the
// last one. 6.4 refuses navigator.clipboard.writeText() without the setting, and 6.8 on asks a
// question for it that says "read"; with it on all the time a page could copy without any action
// (document.execCommand). Reading stays the user's to allow. UI thread.

#include <QObject>
#include <QTimer>

class QWebEnginePage;

class TClipboardAccess : public QObject
{
public:
    // As long as the engine keeps a user's action valid for the page.
    static constexpr int ActionLifetimeMs = 5000;

    explicit TClipboardAccess(QWebEnginePage *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void allow(bool on);

    QWebEnginePage *m_page;
    QTimer m_lifetime;
};
