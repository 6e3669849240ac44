#pragma once
// What TDownloads asks the window of each download: where it goes. The handler must call
// start.saveInFolder() before returning, or the download does not start.

#include "engine/base/TOwnedHandler.h"
#include "engine/downloads/TDownloadItem.h"

#include <QString>

using TBeforeDownloadHandler = TOwnedHandler<int, const TDownloadItem &, const QString &, TDownloadStart &>;
