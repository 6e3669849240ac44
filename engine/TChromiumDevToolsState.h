#pragma once
// Inside the engine layer only: what TChromium keeps for the main browser's developer tools.

#include "engine/TChromium.h"

#include <QPointer>
#include <QSet>
#include <QWebEngineView>

class TDevToolsChannel;
class TDevToolsFrontEnd;

struct TChromium::DevTools {
    TDevToolsFrontEnd *frontEnd = nullptr;
    TDevToolsChannel *channel = nullptr;
    QPointer<QWebEngineView> view; // while the developer tools are open
    // Browsers whose current load began before the channel reported them: that load is reported
    // from its events.
    QSet<int> loadsFromEvents;
    // Main-frame loads and closings of the panel since the front end's document loaded; at the
    // limit, the hidden front end is attached anew (TChromium::wearDevTools).
    int wear = 0;
    int wearLimit = 25;
};
