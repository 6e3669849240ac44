#pragma once
// Inside the engine layer only: what TChromium keeps for each browser (the main one and pop-ups).

#include "engine/TChromium.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

struct TChromium::Browser {
    int id = 0;
    QWebEnginePage *page = nullptr;
    QPointer<QWebEngineView> view;
    QPointer<QWidget> window; // a pop-up's own top-level window
    bool popup = false;
    bool loading = false;
};
