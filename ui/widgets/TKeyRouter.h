#pragma once
// The one way the program's own keys reach a window: each binding (one row) names its keys, what
// they do and where they apply. Keys come from two sources: the application's delivery of key
// events (seen by an application-wide filter before the control they are meant for) and the keys a
// page leaves unconsumed, which the engine hands back after the page (fromPage). UI thread.
//
// A key acted on after the page has exactly one source: delivered into a browser host (a page's
// view, the developer tools' view, a pop-up's window) it belongs to what is hosted there, and the
// router takes it only when the page hands it back; anywhere else in the window it takes it from
// the delivery. On top of that, such a key acts once per press, whichever source reports the
// release, and a release with no press seen before it does nothing. A press the page kept (its
// handler called preventDefault) is no press of the program's: the release that follows does
// nothing either.

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>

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
        // leave unconsumed; never the developer tools' own keys. Presses and releases of the key
        // stop here; the handler runs on the release, once per press.
        ControlsAndPagesOnRelease,
    };
    // The page a key came from, as fromPage was told; keys of the window's own controls have this.
    static constexpr int WindowControls = 0;

    // window: the window whose keys these are; the router lives as long as it does.
    explicit TKeyRouter(QWidget *window);
    ~TKeyRouter() override;

    // One key with any modifiers (ControlsAndPagesOnRelease) or none (WindowBeforePage). handler's
    // answer counts for WindowBeforePage only.
    void bind(int qtKey, Reach reach, std::function<bool()> handler);
    // Keys with exactly these modifiers (the keypad's aside), acted on as ControlsAndPagesOnRelease;
    // handler learns the page the key came from. A combination is bound once, and goes before a
    // bare key of the other bind.
    void bind(const QList<QKeyCombination> &keys, std::function<void(int page)> handler);

    // A key page did not consume; true when the program used it (it then goes no further).
    bool fromPage(const QKeyEvent &key, int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QList<QKeyCombination> keys; // with anyModifiers, one, its modifiers not looked at
        bool anyModifiers;
        Reach reach;
        std::function<bool(int page)> handler;
    };
    struct Press {
        size_t binding;
        int page;
    };
    const Binding *bindingFor(const QKeyEvent &key) const;
    bool fromWindow(QWidget *receiver, const QKeyEvent &key);
    bool take(const Binding *binding, const QKeyEvent &key, int page);

    QPointer<QWidget> m_window;
    std::vector<Binding> m_bindings;
    QHash<int, Press> m_pressed; // by key: acted on at release, its press came, its release did not yet
};
