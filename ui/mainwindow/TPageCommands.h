#pragma once
// The window's commands in the page context menu: one row each in the table of TPageCommands.cpp
// (caption, when it shows, what it does), and what they do: the clipboard copies, the last server
// response, the preferences file and the snapshot. A chosen command runs once the menu has closed,
// outside the engine's menu event, so it may open a dialog. UI thread.

#include "engine/browser/TContextMenu.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TDevToolsDock;
class TSaveDialog;
class TWebBrowser;
struct TResourceResponse;

class TPageCommands : public QObject
{
    Q_OBJECT
public:
    // window: the dialogs' parent; devTools: the dock the menu shows and hides.
    TPageCommands(TWebBrowser *browser, TDevToolsDock *devTools, QWidget *window);

    // The save dialog the commands and the tools menu share: each use sets extension and filter first.
    TSaveDialog *saveDialog() const { return m_saveDialog; }

private:
    void appendCommands(int browserId, const TContextMenuParams &params, TMenuModel &model);
    void runScript(int browserId, const char *script);
    void keepResponse(int browserId, const TResourceResponse &response);
    void showLastResponse();
    void copyFrameIds();
    void copyFrameNames();
    void savePreferences();
    void takeSnapshot();
    void saveSnapshot(const QImage &bitmap); // null: none could be taken
    // Whether a copy's answer still stands when it comes: no newer copy was asked for, and nothing
    // else (the user) wrote the clipboard meanwhile.
    std::function<bool()> copyStillWanted();

    TWebBrowser *m_browser;
    TDevToolsDock *m_devTools;
    TSaveDialog *m_saveDialog;
    QString m_lastResponse; // the last main-frame response
    int m_copyRequests = 0;
    int m_clipboardChanges = 0;
};
