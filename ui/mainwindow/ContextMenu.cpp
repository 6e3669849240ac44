// The page context menu: the window's commands appended to the engine's menu, one row each with
// its caption, when it shows and what choosing it does. A chosen command runs on the window once
// the menu has closed, outside the engine's menu event, so it may open a dialog.
#include "ui/mainwindow/TMainWindowFrm.h"

#include "engine/browser/TWebBrowser.h"

namespace {

const char kA4Script[] =
    "var css = '@page {size: A4; margin: 0;} @media print {html, body {width: 210mm; height: 297mm;}}'; "
    "var style = document.createElement('style'); style.type = 'text/css'; "
    "style.appendChild(document.createTextNode(css)); document.head.appendChild(style);";

struct TPageCommand {
    enum Shown { Always, DevToolsHidden, DevToolsShown };
    using Run = void (*)(TMainWindowFrm &window, int browserId, const TContextMenuParams &params);

    const char *caption; // the source text, shown through tr(); none for a separator
    Shown shown;
    Run run; // the menu's browser and the click
};

constexpr TPageCommand separator{nullptr, TPageCommand::Always, nullptr};

} // namespace

void TMainWindowFrm::connectContextMenu()
{
    m_browser->setContextMenuHandler(this, &TMainWindowFrm::onBeforeContextMenu);
}

void TMainWindowFrm::onBeforeContextMenu(int browserId, const TContextMenuParams &params, TMenuModel &model)
{
    using W = TMainWindowFrm;
    using P = TContextMenuParams;
    // The window's part of the menu, in menu order.
    static const TPageCommand commands[] = {
        separator,
        {QT_TR_NOOP("Take snapshot..."), TPageCommand::Always, [](W &w, int, const P &) { w.takeSnapshot(); }},
        separator,
        {QT_TR_NOOP("Copy displayed text to clipboard"), TPageCommand::Always,
         [](W &w, int, const P &) { w.m_browser->RetrieveText(); }},
        {QT_TR_NOOP("Copy HTML to clipboard"), TPageCommand::Always,
         [](W &w, int, const P &) { w.m_browser->RetrieveHTML(); }},
        {QT_TR_NOOP("Copy HTML frame identifiers to clipboard"), TPageCommand::Always,
         [](W &w, int, const P &) { w.copyFrameIds(); }},
        {QT_TR_NOOP("Copy HTML frame names to clipboard"), TPageCommand::Always,
         [](W &w, int, const P &) { w.copyFrameNames(); }},
        separator,
        {QT_TR_NOOP("Save preferences as..."), TPageCommand::Always, [](W &w, int, const P &) { w.savePreferences(); }},
        separator,
        {QT_TR_NOOP("Modify HTML document"), TPageCommand::Always,
         [](W &w, int browserId, const P &) { w.runScript(browserId, kA4Script); }},
        {QT_TR_NOOP("Print using Javascript"), TPageCommand::Always,
         [](W &w, int browserId, const P &) { w.runScript(browserId, "window.print();"); }},
        {QT_TR_NOOP("Show last server response"), TPageCommand::Always,
         [](W &w, int, const P &) { w.showLastResponse(); }},
        {QT_TR_NOOP("Hide DevTools"), TPageCommand::DevToolsShown, [](W &w, int, const P &) { w.hideDevTools(); }},
        {QT_TR_NOOP("Show DevTools"), TPageCommand::DevToolsHidden,
         [](W &w, int, const P &params) { w.showDevTools(params.point()); }},
    };
    const bool devToolsShown = DevTools->isVisibleTo(this);
    for (const TPageCommand &command : commands) {
        if ((command.shown == TPageCommand::DevToolsShown && !devToolsShown)
            || (command.shown == TPageCommand::DevToolsHidden && devToolsShown))
            continue;
        if (!command.caption)
            model.addSeparator();
        else
            model.addItem(tr(command.caption), this,
                          [this, run = command.run, browserId, params] { run(*this, browserId, params); });
    }
}

void TMainWindowFrm::runScript(int browserId, const char *script)
{
    m_browser->ExecuteJavaScript(browserId, QString::fromLatin1(script), QStringLiteral("about:blank"), 0);
}
