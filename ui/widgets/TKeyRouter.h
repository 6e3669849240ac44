#pragma once
// The one way the program's own keys reach a window: each key is bound here to what it does and
// where it applies. Keys come from two sources: the application's delivery of key events (seen by
// an application-wide filter before the control they are meant for) and the keys a page leaves
// unconsumed, which the engine hands back after the page (fromPage). UI thread.
//
// A key acted on after the page has exactly one source: delivered into a browser host (a page's
// view, the developer tools' view, a pop-up's window) it belongs to what is hosted there, and the
// router takes it only when the page hands it back; anywhere else in the window it takes it from
// the delivery. On top of that, such a key acts once per press, whichever source reports the
// release, and a release with no press seen before it does nothing.

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

class TKeyRouter : public QObject
{
public:
    enum class Reach {
        // Anywhere in the window, the views of its pages included, before a page sees the key;
        // on the press, without modifiers, not on auto-repeat. The handler says whether it used the
        // key; a key it did not use goes on to the control.
        WindowBeforePage,
        // The window's own controls, and what the program's pages (its browser and the pop-ups)
        // leave unconsumed; never the developer tools' own keys. With any modifiers. Presses and
        // releases of the key stop here; the handler runs on the release, once per press.
        ControlsAndPagesOnRelease,
    };

    // window: the window whose keys these are; the router lives as long as it does.
    explicit TKeyRouter(QWidget *window);
    ~TKeyRouter() override;

    // One binding per key. handler's answer counts for WindowBeforePage only.
    void bind(int qtKey, Reach reach, std::function<bool()> handler);

    // A key the page did not consume; true when the program used it (it then goes no further).
    bool fromPage(const QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        int qtKey;
        Reach reach;
        std::function<bool()> handler;
    };
    const Binding *bindingFor(int qtKey) const;
    bool fromWindow(QWidget *receiver, const QKeyEvent &key);
    bool take(const Binding &binding, const QKeyEvent &key);

    QPointer<QWidget> m_window;
    std::vector<Binding> m_bindings;
    QSet<int> m_pressed; // keys acted on at release whose press came and whose release did not yet
};
