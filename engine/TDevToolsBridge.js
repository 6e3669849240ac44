// Installed in the main world of the engine's DevTools front end (where DevToolsAPI and DevToolsHost
// live; pages cannot script devtools://). It keeps the program's protocol traffic apart from the
// front end's: answers to the program's commands (ids from FIRST_ID) and everything of the
// program's own sessions go out through console messages with the private prefix and never reach
// the front end; the front end's own traffic passes untouched.
(function (prefix) {
    const api = window.DevToolsAPI, host = window.DevToolsHost;
    if (!api || !host || typeof api.dispatchMessage !== 'function')
        return 'missing';
    if (window.__tolvarenBridge === prefix)
        return 'installed';
    const FIRST_ID = 1000000000;
    const sessions = new Set();     // the program's sessions
    const attaching = new Set();    // targets the program asked to attach to
    const frontEndDispatch = api.dispatchMessage;
    const out = text => console.log(prefix + text);

    function ours(text) {
        let message;
        try { message = JSON.parse(text); } catch (e) { return false; }
        if (message.sessionId !== undefined && sessions.has(message.sessionId)) {
            // Sessions the program's sessions attach to (frames of other processes) are its own too.
            if (message.method === 'Target.attachedToTarget')
                sessions.add(message.params.sessionId);
            return true;
        }
        if (message.sessionId === undefined && typeof message.id === 'number' && message.id >= FIRST_ID)
            return true;
        if (message.sessionId === undefined && message.method === 'Target.attachedToTarget'
            && attaching.has(message.params.targetInfo.targetId)) {
            attaching.delete(message.params.targetInfo.targetId);
            sessions.add(message.params.sessionId);
            return true;
        }
        if (message.method === 'Target.detachedFromTarget' && sessions.has(message.params.sessionId)) {
            sessions.delete(message.params.sessionId);
            return true;
        }
        return false;
    }

    // The front end's chunked delivery ends in dispatchMessage too, so one wrapper sees everything.
    api.dispatchMessage = function (message) {
        const text = typeof message === 'string' ? message : JSON.stringify(message);
        if (ours(text))
            out(text);
        else
            return frontEndDispatch.call(api, message);
    };
    Object.defineProperty(window, '__tolvarenBridge', { value: prefix });
    Object.defineProperty(window, '__tolvarenSend', {
        value: function (text, attachTo) {
            if (attachTo)
                attaching.add(attachTo);
            host.sendMessageToEmbedder(JSON.stringify({ id: 0, method: 'dispatchProtocolMessage', params: [text] }));
        }
    });
    // A message for the front end itself, as if the engine had sent it.
    Object.defineProperty(window, '__tolvarenDeliver', {
        value: function (text) { frontEndDispatch.call(api, text); }
    });
    return 'installed';
})
