#pragma once
// A home page of the agency's real kind for the start-up benchmark: about 50 KB of Persian text
// in sections, a few images, a style sheet and a script. The script reports the page's first
// contentful paint to the server as a time on the wall clock (the query of paintedPath).

#include "SiteServer.h"

#include <QByteArray>

namespace RealPage {

inline constexpr char styleSheetPath[] = "/real/style.css";
inline constexpr char scriptPath[] = "/real/page.js";
inline constexpr char paintedPath[] = "/real/painted";

// The page at "/" of host (its document after delayMs), its parts and the report's answer.
void addRoutes(SiteServer &site, const QByteArray &host, int delayMs);
qint64 documentSize();
// The paint's time in ms since the epoch, from a report's target; -1 when it has none.
double paintedAtEpochMs(const QByteArray &target);

} // namespace RealPage
