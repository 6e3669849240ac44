#pragma once
// A page whose renderer ended: said in the status bar, and a panel over the page with a button to
// load it again, until the page loads again. UI thread.

#include <QHash>
#include <QObject>
#include <QPointer>

class TPageGonePanel;
class TStatusReports;
class TWebBrowser;
enum class TRenderProcessEnd;

class TPageGoneReports : public QObject
{
    Q_OBJECT
public:
    TPageGoneReports(TWebBrowser *browser, TStatusReports *status, QObject *parent);

private:
    void showPageGone(int browserId, TRenderProcessEnd status, int exitCode);

    TWebBrowser *m_browser;
    TStatusReports *m_status;
    QHash<int, QPointer<TPageGonePanel>> m_panels; // by browser id
};
