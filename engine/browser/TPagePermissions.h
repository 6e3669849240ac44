#pragma once
// Inside the engine layer only: the permission questions one page waits on, from the engine's
// request until the window answers or the document that asked goes. Nothing is granted without
// the user, and no site keeps an answer, except a "yes" to notifications, which holds for the
// site as long as the profile (the program's run: the profile keeps nothing on disk). UI thread.

#include "engine/base/TPermission.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QtWebEngineCore/qtwebenginecoreversion.h>
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

#include <optional>

class TPagePermissions : public QObject
{
    Q_OBJECT
public:
    TPagePermissions(QWebEnginePage *page, QObject *parent);

    // The answer to a question; false when none of this page's has that id.
    bool answer(int requestId, bool allow);
    // The question waiting longest; none while the page waits on none.
    std::optional<TPermissionRequest> oldest() const;
    // The document went with its renderer, or the page goes: nothing it asked waits any more.
    void withdrawAll() { withdraw(true); }

signals:
    void asked(int requestId, const QUrl &origin, TPermission permission);
    void withdrawn(int requestId);

private:
    struct Request {
        int id;
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QWebEnginePermission permission;
#else
        QUrl origin;
        QWebEnginePage::Feature feature;
#endif
        int navigation; // the page's main-frame loads started before it asked
        TPermission kind{};
        QUrl asker{};
    };

    void ask(Request request, TPermission permission, const QUrl &origin);
    // Withdraws the questions of the documents the page has left (all of them with all).
    void withdraw(bool all);

    // Grants without a question what the site was allowed before; true when it was.
    bool grantHeld(TPermission permission, const QUrl &origin);
    void holdGrant(const QUrl &origin);

    QWebEnginePage *m_page;
    QList<Request> m_requests;
    int m_navigations = 0; // main-frame loads the page has started
};
