#pragma once
// Inside the engine layer only: the top-level window a page's pop-up opens in. The view lives in a
// window of its own, as the main browser's does, so the desktop and assistive technologies see a
// window titled with the page rather than a bare view. UI thread only.

#include "engine/base/TBrowserHost.h"

class TPopupWindow : public TBrowserHost
{
    Q_OBJECT
public:
    using TBrowserHost::TBrowserHost;
};
