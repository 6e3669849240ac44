#pragma once
// The tools menu: developer tools, local files, printing, PDF, zoom, preferences, host names. It
// drops down under ConfigBtn; F10 drops it down at the same place, since that button is hidden.
// UI thread.

#include <QObject>
#include <QStringList>

class QMenu;
class QPushButton;
class QWidget;
class TDevToolsDock;
class TKeyRouter;
class TOpenDialog;
class TPreferencesFlow;
class TSaveDialog;
class TWebBrowser;

class TToolsMenu : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        TDevToolsDock *devTools;
        TPreferencesFlow *preferences;
        TSaveDialog *saveDialog; // shared: each use sets extension and filter first
        TKeyRouter *keys;
    };
    // button: ConfigBtn, in panel ConfigPnl; both in window.
    TToolsMenu(TWebBrowser *browser, const Parts &parts, QPushButton *button, QWidget *panel, QWidget *window);

    void showToolsMenu();

private:
    void prepareToolsMenu();
    void openFile();
    void printToPdf();
    void resolveHost();
    void showResolvedHost(int result, const QStringList &resolvedIps);

    TWebBrowser *m_browser;
    Parts m_parts;
    QPushButton *m_button;
    QWidget *m_panel;
    QWidget *m_window;
    QMenu *m_menu;
    TOpenDialog *m_openDialog;
};
