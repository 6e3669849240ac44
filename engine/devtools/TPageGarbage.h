#pragma once
// Inside the engine layer only: newer engines leave the script objects of the pages a renderer
// showed before (their documents, the wrappers of their DOM) for a full collection that, with the
// machine's memory far from its limit, does not come while pages keep loading: a renderer that
// serves one site all day grows by hundreds of MiB. Every few loads of the inspected page, once it
// has loaded, its renderer is asked for that collection through the protocol channel. What the
// current page holds is never touched. UI thread.

#include <QObject>
#include <functional>

class QWebEnginePage;
class TDevToolsChannel;

class TPageGarbage : public QObject
{
    Q_OBJECT
public:
    // channel() is the inspected page's current channel (it changes as the tools open and close).
    TPageGarbage(QWebEnginePage *inspected, std::function<TDevToolsChannel *()> channel, QObject *parent);

    static constexpr int LoadsPerCollection = 5;
    // After the load: the page's own scripts run first, the collection takes their idle time.
    static constexpr int AfterLoadMs = 1000;

private:
    void loaded();

    std::function<TDevToolsChannel *()> m_channel;
    int m_loads = 0;
};
