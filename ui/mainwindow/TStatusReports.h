#pragma once
// The status bar's second panel: what the page says, and a failed load told in a line until the next
// load starts. No message box: the user reloads or goes elsewhere. UI thread.

#include <QObject>
#include <QString>

class TStatusBar;
class TWebBrowser;

class TStatusReports : public QObject
{
    Q_OBJECT
public:
    TStatusReports(TWebBrowser *browser, TStatusBar *statusBar, QObject *parent);

    // Where the text is too wide for the panel, its part elidable (a path, say) is shortened in its
    // middle rather than the text cut off at its end.
    void show(const QString &text, const QString &elidable = QString());
    // Whether the status bar is meant to show (it is hidden in full screen and until the window
    // first leaves it).
    bool isShown() const;

private:
    void onLoadError(int browserId, int errorCode, const QString &errorText, const QString &failedUrl);

    TStatusBar *m_statusBar;
    QString m_loadErrorText; // the failure the panel tells of, until the next load starts
};
