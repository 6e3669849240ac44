#pragma once
// Inside the engine layer only: what TChromium keeps for the main browser's developer tools.

#include "engine/TChromium.h"

#include <QPointer>
#include <QWebEngineView>

class TDevToolsChannel;
class TDevToolsFrontEnd;

struct TChromium::DevTools {
    TDevToolsFrontEnd *frontEnd = nullptr;
    TDevToolsChannel *channel = nullptr;
    QPointer<QWebEngineView> view; // while the developer tools are open
    // A load of the main frame that began before the channel was up is reported from its events.
    bool loadFromEvents = true;
};
