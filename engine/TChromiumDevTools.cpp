// Frames, responses and the developer tools of the main browser.
#include "engine/TChromium.h"

#include <QMetaObject>

void TChromium::GetFrameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done)
{
    QMetaObject::invokeMethod(this, [done] { done(false, {}); }, Qt::QueuedConnection);
}

void TChromium::GetFrameNames(std::function<void(bool ok, const QStringList &names)> done)
{
    QMetaObject::invokeMethod(this, [done] { done(false, {}); }, Qt::QueuedConnection);
}

void TChromium::ShowDevTools(const QPoint &, TCEFWindowParent *) {}

void TChromium::CloseDevTools(TCEFWindowParent *) {}
