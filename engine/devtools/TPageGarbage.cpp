/*
 * Counts the inspected page's finished loads, failed ones included, and one second after every
 * fifth asks for a garbage collection.
 */
#include "engine/devtools/TPageGarbage.h"

#include "engine/devtools/TDevToolsChannel.h"

#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

TPageGarbage::TPageGarbage(QWebEnginePage *inspected, std::function<TDevToolsChannel *()> channel, QObject *parent)
    : QObject(parent), m_channel(std::move(channel))
{
    connect(inspected, &QWebEnginePage::loadFinished, this, &TPageGarbage::loaded);
}

void TPageGarbage::loaded()
{
    if (++m_loads < LoadsPerCollection)
        return;
    m_loads = 0;
    // The channel is looked up when the timer fires, as it may have changed or gone by then.
    QTimer::singleShot(AfterLoadMs, this, [this] {
        if (TDevToolsChannel *channel = m_channel())
            channel->collectGarbage();
    });
}
