// The page context menu: the window's commands appended to the engine's menu, one row each with
// what choosing it does. Both menu handlers run inside the engine's menu events: they only read the
// DevTools host's visibility, post command messages and run scripts; what a message asks for is
// done when the window takes it from its queue, after the menu has closed.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int MENU_ID_USER_FIRST = 26500;
constexpr int kSeparator = 0;
constexpr TCommandMessageId kNoMessage = TCommandMessageId(0);

const char kA4Script[] =
    "var css = '@page {size: A4; margin: 0;} @media print {html, body {width: 210mm; height: 297mm;}}'; "
    "var style = document.createElement('style'); style.type = 'text/css'; "
    "style.appendChild(document.createTextNode(css)); document.head.appendChild(style);";

} // namespace

struct TMenuCommand {
    enum Shown { Always, DevToolsHidden, DevToolsShown };
    enum Param { NoParam, ClickedPoint }; // ClickedPoint: x in the high 16 bits of wParam, y in the low
    using Run = void (*)(TMainWindowFrm &window, const TCommandMessage &message);

    int id; // kSeparator for a separator
    const char *caption; // the source text; shown through tr()
    Shown shown;
    // Posted when chosen; run carries it out when the window takes it from its queue.
    TCommandMessageId message;
    Param param;
    Run run;
    // Or, instead of a message: run at once in the main frame of the menu's browser.
    const char *script;
};

namespace {

TMenuCommand separator()
{
    return {kSeparator, nullptr, TMenuCommand::Always, kNoMessage, TMenuCommand::NoParam, nullptr, nullptr};
}

TMenuCommand posted(int userId, const char *caption, TCommandMessageId message, TMenuCommand::Run run,
                    TMenuCommand::Shown shown = TMenuCommand::Always, TMenuCommand::Param param = TMenuCommand::NoParam)
{
    return {MENU_ID_USER_FIRST + userId, caption, shown, message, param, run, nullptr};
}

TMenuCommand script(int userId, const char *caption, const char *script)
{
    return {MENU_ID_USER_FIRST + userId, caption, TMenuCommand::Always, kNoMessage, TMenuCommand::NoParam, nullptr,
            script};
}

} // namespace

const std::vector<TMenuCommand> &TMainWindowFrm::menuCommands()
{
    using W = TMainWindowFrm;
    using M = TCommandMessage;
    // The window's part of the menu, in menu order.
    static const std::vector<TMenuCommand> commands = {
        separator(),
        posted(11, QT_TR_NOOP("Take snapshot..."), MSG_TAKE_SNAPSHOT, [](W &w, const M &) { w.TakeSnapshotMsg(); }),
        separator(),
        posted(10, QT_TR_NOOP("Copy displayed text to clipboard"), MSG_COPY_ALL_TEXT,
               [](W &w, const M &) { w.Chromium1->RetrieveText(); }),
        posted(3, QT_TR_NOOP("Copy HTML to clipboard"), MSG_COPY_HTML,
               [](W &w, const M &) { w.Chromium1->RetrieveHTML(); }),
        posted(7, QT_TR_NOOP("Copy HTML frame identifiers to clipboard"), MSG_COPY_FRAME_IDS,
               [](W &w, const M &) { w.CopyFrameIdsMsg(); }),
        posted(8, QT_TR_NOOP("Copy HTML frame names to clipboard"), MSG_COPY_FRAME_NAMES,
               [](W &w, const M &) { w.CopyFrameNamesMsg(); }),
        separator(),
        posted(9, QT_TR_NOOP("Save preferences as..."), MSG_SAVE_PREFERENCES,
               [](W &w, const M &) { w.SavePreferencesMsg(); }),
        separator(),
        script(4, QT_TR_NOOP("Modify HTML document"), kA4Script),
        script(5, QT_TR_NOOP("Print using Javascript"), "window.print();"),
        posted(6, QT_TR_NOOP("Show last server response"), MSG_SHOW_RESPONSE,
               [](W &w, const M &) { w.ShowResponseMsg(); }),
        posted(2, QT_TR_NOOP("Hide DevTools"), MSG_HIDE_DEVTOOLS, [](W &w, const M &) { w.HideDevToolsPanel(); },
               TMenuCommand::DevToolsShown),
        posted(1, QT_TR_NOOP("Show DevTools"), MSG_SHOW_DEVTOOLS, [](W &w, const M &m) { w.ShowDevToolsMsg(m); },
               TMenuCommand::DevToolsHidden, TMenuCommand::ClickedPoint),
    };
    return commands;
}

void TMainWindowFrm::connectContextMenu()
{
    Chromium1->setContextMenuHandler(this, &TMainWindowFrm::Chromium1BeforeContextMenu);
    connect(Chromium1, &TChromium::OnContextMenuCommand, this, &TMainWindowFrm::Chromium1ContextMenuCommand);
}

void TMainWindowFrm::Chromium1BeforeContextMenu(int, const TContextMenuParams &, TMenuModel &model)
{
    const bool devToolsShown = DevTools->isVisibleTo(this);
    for (const TMenuCommand &command : menuCommands()) {
        if ((command.shown == TMenuCommand::DevToolsShown && !devToolsShown)
            || (command.shown == TMenuCommand::DevToolsHidden && devToolsShown))
            continue;
        if (command.id == kSeparator)
            model.AddSeparator();
        else
            model.AddItem(command.id, tr(command.caption));
    }
}

void TMainWindowFrm::Chromium1ContextMenuCommand(int browserId, const TContextMenuParams &params, int commandId)
{
    const auto &commands = menuCommands();
    const auto command = std::find_if(commands.begin(), commands.end(), [commandId](const TMenuCommand &command) {
        return command.id != kSeparator && command.id == commandId;
    });
    if (command == commands.end())
        return;
    if (command->script) {
        Chromium1->ExecuteJavaScript(browserId, QString::fromLatin1(command->script), QStringLiteral("about:blank"),
                                     0);
        return;
    }
    quint32 wParam = 0;
    if (command->param == TMenuCommand::ClickedPoint)
        wParam = (quint32(params.GetXCoord()) & 0xFFFF) << 16 | (quint32(params.GetYCoord()) & 0xFFFF);
    postMessage(command->message, wParam);
}

bool TMainWindowFrm::CommandMessage(QEvent *event)
{
    for (const TMenuCommand &command : menuCommands()) {
        if (command.run && int(command.message) == int(event->type())) {
            command.run(*this, *static_cast<TCommandMessage *>(event));
            return true;
        }
    }
    return false;
}
