// The keys every browser has: history, reload, print, zoom and finding in the page. Each acts on
// the browser whose window has the key (a pop-up's keys on the pop-up), after the page has left it.
#include "ui/mainwindow/TMainWindow.h"

#include "engine/browser/TWebBrowser.h"
#include "ui/mainwindow/TFindBar.h"
#include "ui/widgets/TKeyRouter.h"

void TMainWindow::bindPageKeys()
{
    using Command = TWebBrowser::TBrowserCommand;
    const struct {
        QList<QKeyCombination> keys;
        Command command;
    } rows[] = {
        {{Qt::ALT | Qt::Key_Left}, Command::Back},
        {{Qt::ALT | Qt::Key_Right}, Command::Forward},
        {{Qt::Key_F5, Qt::CTRL | Qt::Key_R}, Command::Reload},
        {{Qt::CTRL | Qt::Key_F5, Qt::SHIFT | Qt::Key_F5, Qt::CTRL | Qt::SHIFT | Qt::Key_R}, Command::ReloadBypassingCache},
        {{Qt::CTRL | Qt::Key_P}, Command::Print},
        // + is Shift and = on most keyboards, and the keypad's own.
        {{Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::SHIFT | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}, Command::ZoomIn},
        {{Qt::CTRL | Qt::Key_Minus}, Command::ZoomOut},
        {{Qt::CTRL | Qt::Key_0}, Command::ResetZoom},
    };
    for (const auto &row : rows) {
        const Command command = row.command;
        m_keyRouter->bind(row.keys, [this, command](int page) {
            const int browserId = page == TKeyRouter::WindowControls ? TWebBrowser::MainBrowser : page;
            // Once the key's own event is over: the page's key event may still be on the stack.
            QMetaObject::invokeMethod(this, [this, browserId, command] { m_browser->runCommand(browserId, command); },
                                      Qt::QueuedConnection);
        });
    }
    // The bar finds in the main browser's page; a pop-up has no bar of its own.
    auto *findBar = new TFindBar(m_browser, BrowserHost);
    m_keyRouter->bind({Qt::CTRL | Qt::Key_F}, [this, findBar](int page) {
        if (page == TKeyRouter::WindowControls || m_browser->isMainBrowser(page))
            QMetaObject::invokeMethod(findBar, &TFindBar::openBar, Qt::QueuedConnection);
    });
}
