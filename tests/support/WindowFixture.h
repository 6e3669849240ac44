#pragma once
// The main window as a suite meets it: a new TMainWindow for every test with fresh
// ModalAnswers in front of it, started as the program starts it (the home page asked for before
// the window is built), brought as far as the test needs (shown, its browser in place, the home
// site loaded, the engine done with that page), and gone after the test. The fixture stands
// for its window: m_window->findChild(...), postEvent(m_window, ...). UI thread.
//
//   void init()    { m_window.setUp(); }
//   void cleanup() { m_window.tearDown(); }
//   void test()    { QVERIFY(m_window.showAndWaitForHome()); ... m_window.answers().thenPress(); ... }

#include "ModalAnswers.h"

#include <QPointer>
#include <QSize>
#include <memory>

class QWebEngineView;
class TWebBrowser;
class TMainWindow;
class TStatusBar;

class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // For init(): forgets the site's requests so far, then new answers and a new window, not shown,
    // its browser already sent home.
    void setUp();
    // For cleanup(): closes the pop-up menus a failed check left open, lets a load in progress end
    // (its requests belong to this test), deletes the window and puts back the engine's started
    // state (a test may have said it is still starting). The answers stay until the next setUp(),
    // for the suite to check.
    void tearDown();
    // The window alone, for a test that makes it anew: through the program's own start, or at once
    // around startedBrowser (from TMainWindow::startBrowser) when given. False (and a warning)
    // when the start built no window.
    bool makeWindow(TWebBrowser *startedBrowser = nullptr);
    void deleteWindow();

    TMainWindow *window() const { return m_window; }
    TMainWindow *operator->() const { return m_window; }
    operator TMainWindow *() const { return m_window; }
    TWebBrowser *browser() const;
    // The main browser's view; null while there is none.
    QWebEngineView *view() const;
    TStatusBar *statusBar() const;
    ModalAnswers &answers() { return *m_answers; }
    const ModalAnswers &answers() const { return *m_answers; }

    // Each step waits for what the one before it brought, and says which part did not come (as a
    // warning) when it returns false.
    // Shown, mapped and exposed on the display.
    [[nodiscard]] bool show(int timeoutMs = 5000);
    // Shown, and its browser is in place.
    [[nodiscard]] bool showAndWaitForBrowser(int timeoutMs = 20000);
    // Shown, and its browser shows the loaded home site.
    [[nodiscard]] bool showAndWaitForHome(int timeoutMs = 20000);
    // Once the home site is loaded: the engine done with it (the shortcuts enabled, "Finished" in
    // the status bar, its icon in), and the site's requests forgotten, so that what
    // follows belongs to the test.
    [[nodiscard]] bool settle(int timeoutMs = 20000);
    [[nodiscard]] bool showAndSettle() { return showAndWaitForHome() && settle(); }

    // The main page opens path in a pop-up window of the size: its view once the pop-up's page
    // has loaded (null otherwise).
    QWebEngineView *openPopup(const QString &path, const QSize &size = QSize(600, 500));

    // Any main window shown until its browser shows the loaded home site (a benchmark's own).
    [[nodiscard]] static bool showHome(TMainWindow *window, int timeoutMs = 20000);

private:
    QPointer<TMainWindow> m_window;
    std::unique_ptr<ModalAnswers> m_answers;
};
