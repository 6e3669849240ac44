/*
 * Filters the whole application's events so that a press in the page's view turns the clipboard
 * setting on before the page receives it, and a single-shot timer turns it off.
 */
#include "engine/browser/TClipboardAccess.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

TClipboardAccess::TClipboardAccess(QWebEnginePage *page) : QObject(page), m_page(page)
{
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(ActionLifetimeMs);
    connect(&m_lifetime, &QTimer::timeout, this, [this] { allow(false); });
    // The view's input widget comes and goes with the engine's renderer: watched where the events
    // all pass.
    QCoreApplication::instance()->installEventFilter(this);
    allow(false);
}

bool TClipboardAccess::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        break;
    default:
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    // Looked up on each press, since a page may have no view yet or be moved to another.
    QWebEngineView *view = QWebEngineView::forPage(m_page);
    if (widget && view && (widget == view || view->isAncestorOf(widget))) {
        allow(true);
        // Starting a running timer restarts it: presses at 0 s and 3 s keep the setting on until 8
        // s.
        m_lifetime.start();
    }
    // Returning true would swallow the user's click or key.
    return false;
}

void TClipboardAccess::allow(bool on)
{
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, on);
}
