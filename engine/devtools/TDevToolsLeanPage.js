// Runs in the DevTools page's main world when its document is created, before any of the front
// end's own code. The front end's entry module is taken out of the document before it runs, so none
// of the app is fetched or compiled (it would hold some 12 MB of script heap for nothing), and
// DevToolsAPI is taken for good in case anything of it ever runs: the page only carries the
// program's protocol traffic, and the inspected page gets only the domains the program
// enables (no debugger: a page's `debugger;` statement is ignored, as with the tools closed). Every
// message the engine delivers goes out through console messages with the private prefix; the
// program's commands go in through DevToolsHost. TDevToolsBridge.js finds it installed.
(function (prefix) {
    // The engine keeps a page's last thousand console messages, their text in the script heap too;
    // the channel's would hold megabytes of protocol traffic for nothing.
    let sent = 0;
    const out = text => {
        console.log(prefix + text);
        if (++sent % 100 === 0)
            console.clear();
    };
    let pending = '', expected = 0;
    Object.defineProperty(window, 'DevToolsAPI', {
        writable: false, configurable: false, value: Object.freeze({
            dispatchMessage(message) {
                out(typeof message === 'string' ? message : JSON.stringify(message));
            },
            // A large message comes in pieces, its size with the first.
            dispatchMessageChunk(chunk, size) {
                if (size) {
                    pending = '';
                    expected = size;
                }
                pending += chunk;
                if (pending.length >= expected) {
                    const whole = pending;
                    pending = '';
                    out(whole);
                }
            },
        }),
    });
    // The parser hands a script to the observer before it runs it; the document's load, which the
    // engine waits for to attach the page, still comes.
    const observer = new MutationObserver(() => {
        for (const script of document.querySelectorAll('script'))
            script.remove();
    });
    observer.observe(document, { childList: true, subtree: true });
    document.addEventListener('DOMContentLoaded', () => observer.disconnect(), { once: true });
    Object.defineProperty(window, '__tolvarenBridge', { value: prefix });
    Object.defineProperty(window, '__tolvarenSend', {
        value: function (text) {
            window.DevToolsHost.sendMessageToEmbedder(
                JSON.stringify({ id: 0, method: 'dispatchProtocolMessage', params: [text] }));
        },
    });
})
