#pragma once
// The preferences dialog behind the tools menu: filled from the browser component on every showing,
// written back on OK and applied to the browser, with a restart where the engine needs one; and
// proxy credentials the proxy refused. UI thread.

#include <QObject>

#include <memory>

class QWidget;
class TPreferencesDialog;
class TWebBrowser;

class TPreferencesFlow : public QObject
{
    Q_OBJECT
public:
    // window: the restart question's parent, closed when the new program runs.
    TPreferencesFlow(TWebBrowser *browser, QWidget *window);
    ~TPreferencesFlow() override;

    void editPreferences();

private:
    TWebBrowser *m_browser;
    QWidget *m_window;
    std::unique_ptr<TPreferencesDialog> m_dialog; // made on first use, then reused
};
