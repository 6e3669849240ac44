// Runs in the DevTools page's main world when its document is created, before any of the front
// end's own code. It takes DevToolsAPI for good, so the front end's app never boots: the page only
// carries the program's protocol traffic, and the inspected page gets only the domains the program
// enables (no debugger: a page's `debugger;` statement is ignored, as with the tools closed). Every
// message the engine delivers goes out through console messages with the private prefix; the
// program's commands go in through DevToolsHost. TDevToolsBridge.js finds it installed.
(function (prefix) {
    const out = text => console.log(prefix + text);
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
    Object.defineProperty(window, '__tolvarenBridge', { value: prefix });
    Object.defineProperty(window, '__tolvarenSend', {
        value: function (text) {
            window.DevToolsHost.sendMessageToEmbedder(
                JSON.stringify({ id: 0, method: 'dispatchProtocolMessage', params: [text] }));
        },
    });
})
