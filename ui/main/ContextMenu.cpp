// The page context menu: the window's commands appended to the engine's menu, and what choosing
// one of them does. Both handlers run inside the engine's menu events: they only read the DevTools
// host's visibility, post command messages and run scripts.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"

namespace {

constexpr int MENU_ID_USER_FIRST = 26500;

enum TMenuCommandId : int {
    CMD_SHOW_DEVTOOLS = MENU_ID_USER_FIRST + 1,
    CMD_HIDE_DEVTOOLS,
    CMD_COPY_HTML,
    CMD_MODIFY_DOCUMENT,
    CMD_PRINT_SCRIPT,
    CMD_SHOW_RESPONSE,
    CMD_COPY_FRAME_IDS,
    CMD_COPY_FRAME_NAMES,
    CMD_SAVE_PREFERENCES,
    CMD_COPY_ALL_TEXT,
    CMD_TAKE_SNAPSHOT,
};

constexpr int kSeparator = 0;
constexpr TCommandMessageId kNoMessage = TCommandMessageId(0);

enum TShownWhen { Always, DevToolsHidden, DevToolsShown };

struct TMenuCommand {
    int id;                    // kSeparator for a separator
    const char *caption;
    TCommandMessageId message; // posted to the window, or kNoMessage
    const char *script;        // run in the menu browser's main frame, or null
    TShownWhen shown;
};

const char kA4Script[] =
    "var css = '@page {size: A4; margin: 0;} @media print {html, body {width: 210mm; height: 297mm;}}'; "
    "var style = document.createElement('style'); style.type = 'text/css'; "
    "style.appendChild(document.createTextNode(css)); document.head.appendChild(style);";

// The window's part of the menu, in menu order.
const TMenuCommand kMenuCommands[] = {
    {kSeparator, nullptr, kNoMessage, nullptr, Always},
    {CMD_TAKE_SNAPSHOT, "Take snapshot...", MSG_TAKE_SNAPSHOT, nullptr, Always},
    {kSeparator, nullptr, kNoMessage, nullptr, Always},
    {CMD_COPY_ALL_TEXT, "Copy displayed text to clipboard", MSG_COPY_ALL_TEXT, nullptr, Always},
    {CMD_COPY_HTML, "Copy HTML to clipboard", MSG_COPY_HTML, nullptr, Always},
    {CMD_COPY_FRAME_IDS, "Copy HTML frame identifiers to clipboard", MSG_COPY_FRAME_IDS, nullptr, Always},
    {CMD_COPY_FRAME_NAMES, "Copy HTML frame names to clipboard", MSG_COPY_FRAME_NAMES, nullptr, Always},
    {kSeparator, nullptr, kNoMessage, nullptr, Always},
    {CMD_SAVE_PREFERENCES, "Save preferences as...", MSG_SAVE_PREFERENCES, nullptr, Always},
    {kSeparator, nullptr, kNoMessage, nullptr, Always},
    {CMD_MODIFY_DOCUMENT, "Modify HTML document", kNoMessage, kA4Script, Always},
    {CMD_PRINT_SCRIPT, "Print using Javascript", kNoMessage, "window.print();", Always},
    {CMD_SHOW_RESPONSE, "Show last server response", MSG_SHOW_RESPONSE, nullptr, Always},
    {CMD_HIDE_DEVTOOLS, "Hide DevTools", MSG_HIDE_DEVTOOLS, nullptr, DevToolsShown},
    {CMD_SHOW_DEVTOOLS, "Show DevTools", MSG_SHOW_DEVTOOLS, nullptr, DevToolsHidden},
};

const TMenuCommand *commandById(int id)
{
    for (const TMenuCommand &command : kMenuCommands)
        if (command.id != kSeparator && command.id == id)
            return &command;
    return nullptr;
}

} // namespace

void TMainWindowFrm::connectContextMenu()
{
    Chromium1->setContextMenuHandler(this, &TMainWindowFrm::Chromium1BeforeContextMenu);
    connect(Chromium1, &TChromium::OnContextMenuCommand, this, &TMainWindowFrm::Chromium1ContextMenuCommand);
}

void TMainWindowFrm::Chromium1BeforeContextMenu(int, const TContextMenuParams &, TMenuModel &model)
{
    const bool devToolsShown = DevTools->isVisibleTo(this);
    for (const TMenuCommand &command : kMenuCommands) {
        if ((command.shown == DevToolsShown && !devToolsShown) || (command.shown == DevToolsHidden && devToolsShown))
            continue;
        if (command.id == kSeparator)
            model.AddSeparator();
        else
            model.AddItem(command.id, QString::fromLatin1(command.caption));
    }
}

void TMainWindowFrm::Chromium1ContextMenuCommand(int browserId, const TContextMenuParams &params, int commandId)
{
    const TMenuCommand *command = commandById(commandId);
    if (!command)
        return;
    if (command->script) {
        Chromium1->ExecuteJavaScript(browserId, QString::fromLatin1(command->script),
                                     QStringLiteral("about:blank"), 0);
        return;
    }
    quint32 wParam = 0;
    if (command->message == MSG_SHOW_DEVTOOLS)
        wParam = (quint32(params.GetXCoord()) & 0xFFFF) << 16 | (quint32(params.GetYCoord()) & 0xFFFF);
    postMessage(command->message, wParam);
}
