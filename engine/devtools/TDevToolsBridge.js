// Installed in the main world of the engine's DevTools front end (where DevToolsAPI and DevToolsHost
// live; pages cannot script devtools://). It keeps the program's protocol traffic apart from the
// front end's: answers to the program's commands (ids from FIRST_ID) and everything of the
// program's own sessions go out through console messages with the private prefix and never reach
// the front end; the front end's own traffic passes untouched.
(function (prefix, previousSessions) {
    const api = window.DevToolsAPI, host = window.DevToolsHost;
    if (!api || !host || typeof api.dispatchMessage !== 'function')
        return 'missing';
    if (window.__tolvarenBridge === prefix)
        return 'installed';
    const FIRST_ID = 1000000000;
    // The program's sessions; those of an earlier front-end document may outlive it.
    const sessions = new Set(previousSessions);
    const attaching = new Set();    // targets the program asked to attach to
    const frontEndDispatch = api.dispatchMessage;
    // The engine keeps a page's last thousand console messages, their text in the script heap too;
    // the channel's would hold megabytes of protocol traffic for nothing.
    let sent = 0;
    const out = text => {
        console.log(prefix + text);
        if (++sent % 100 === 0)
            console.clear();
    };
    // An element to reveal waits until the front end has its document: one revealed before would
    // give way to the default selection the Elements panel makes when the document arrives.
    const documentRequests = new Set();
    let documentReady = false;
    let inspection = null;

    function reveal() {
        if (inspection === null)
            return;
        const event = { method: 'Overlay.inspectNodeRequested', params: { backendNodeId: inspection } };
        inspection = null;
        frontEndDispatch.call(api, JSON.stringify(event));
    }

    function frontEndReceives(message) {
        if (message.sessionId !== undefined)
            return;
        if (documentRequests.delete(message.id)) {
            documentReady = true;
            setTimeout(reveal, 0);
        } else if (message.method === 'DOM.documentUpdated') {
            documentReady = false;
        }
    }

    function ours(message) {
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
        let parsed = null;
        try { parsed = JSON.parse(text); } catch (e) { }
        if (parsed && ours(parsed)) {
            out(text);
            return;
        }
        const result = frontEndDispatch.call(api, message);
        if (parsed)
            frontEndReceives(parsed);
        return result;
    };
    if (typeof api.sendMessageToEmbedder === 'function') {
        const frontEndSend = api.sendMessageToEmbedder;
        api.sendMessageToEmbedder = function (method, args, callback) {
            if (method === 'dispatchProtocolMessage' && args && typeof args[0] === 'string') {
                try {
                    const command = JSON.parse(args[0]);
                    if (command.sessionId === undefined && command.method === 'DOM.getDocument')
                        documentRequests.add(command.id);
                } catch (e) { }
            }
            return frontEndSend.call(api, method, args, callback);
        };
    }
    Object.defineProperty(window, '__tolvarenBridge', { value: prefix });
    Object.defineProperty(window, '__tolvarenSend', {
        value: function (text, attachTo) {
            if (attachTo)
                attaching.add(attachTo);
            host.sendMessageToEmbedder(JSON.stringify({ id: 0, method: 'dispatchProtocolMessage', params: [text] }));
        }
    });
    // Shows the element in the Elements panel, as when the user picks it with the inspect tool.
    Object.defineProperty(window, '__tolvarenInspect', {
        value: function (backendNodeId) {
            inspection = backendNodeId;
            // A front end that never asks for its document (another panel open) is told anyway.
            setTimeout(reveal, documentReady ? 0 : 3000);
        }
    });
    return 'installed';
})
