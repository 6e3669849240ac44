#include "PageDriver.h"

#include "Wait.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSharedPointer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace PageDriver {

QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    auto result = QSharedPointer<std::pair<bool, QVariant>>::create(false, QVariant());
    page->runJavaScript(script, [result](const QVariant &value) { *result = {true, value}; });
    if (!Wait::until([&] { return result->first; }, timeoutMs))
        return {}; // no answer: invalid, as documented
    return result->second;
}

bool waitForLoaded(QWebEnginePage *page, int timeoutMs)
{
    // A pop-up starts with the engine's empty document, complete at once, before its own page.
    static const QString loaded = QStringLiteral("document.readyState == 'complete' && location.href != 'about:blank'");
    return Wait::until([&] { return evaluate(page, loaded, 1000).toBool(); }, timeoutMs);
}

QPoint centreOf(QWebEngineView *view, const QString &elementId)
{
    const QVariantList box = evaluate(view->page(), QStringLiteral("(function(){var e=document.getElementById('%1');"
                                                                   "if(!e)return [];e.scrollIntoView({block:'center'});"
                                                                   "var r=e.getBoundingClientRect();"
                                                                   "return [r.left+r.width/2,r.top+r.height/2];})()")
                                                        .arg(elementId))
                                 .toList();
    if (box.size() != 2)
        return {};
    const qreal zoom = view->page()->zoomFactor();
    return QPoint(qRound(box[0].toReal() * zoom), qRound(box[1].toReal() * zoom));
}

namespace {

// Until the page is laid out for the view's present size and has drawn a frame since; check (a
// script expression) is run with every look at the layout, its last value in checked.
bool laidOutAndDrawn(QWebEngineView *view, const QString &check, bool *checked)
{
    static int marks = 0;
    const QString mark = QStringLiteral("tolvarenDrawn%1").arg(++marks);
    QWebEnginePage *page = view->page();
    const QString layout = QStringLiteral("[%1,innerWidth,innerHeight]").arg(check);
    const auto laidOut = [&] {
        const QVariantList now = evaluate(page, layout, 1000).toList();
        if (now.size() != 3)
            return false;
        *checked = now[0].toBool();
        const qreal zoom = page->zoomFactor();
        return qAbs(now[1].toReal() * zoom - view->width()) <= 1 && qAbs(now[2].toReal() * zoom - view->height()) <= 1;
    };
    if (!Wait::until(laidOut, 10000)) {
        qWarning("PageDriver: the page was not laid out for the view's %dx%d", view->width(), view->height());
        return false;
    }
    // The second frame after the layout: the first may be under way already.
    const QString drawn = QStringLiteral("requestAnimationFrame(function(){requestAnimationFrame(function(){"
                                         "window.%1=true;});});true").arg(mark);
    if (!evaluate(page, drawn).toBool()
        || !Wait::until([&] { return evaluate(page, QStringLiteral("!!window.%1").arg(mark), 1000).toBool(); }, 10000)) {
        qWarning("PageDriver: the page drew no frame");
        return false;
    }
    return true;
}

// Where the element is once the page can take a click there: scrolled to, laid out for the view's
// present size and drawn since (the engine drops input on a page it has not drawn).
QPoint readyCentreOf(QWebEngineView *view, const QString &elementId)
{
    const QString scrolled = QStringLiteral("(function(){var e=document.getElementById('%1');"
                                            "if(e)e.scrollIntoView({block:'center'});return !!e;})()")
                                 .arg(elementId);
    bool present = false;
    if (!laidOutAndDrawn(view, scrolled, &present) || !present)
        return {};
    return centreOf(view, elementId);
}

} // namespace

bool waitForDrawn(QWebEngineView *view)
{
    bool ignored = false;
    return laidOutAndDrawn(view, QStringLiteral("true"), &ignored);
}

bool click(QWebEngineView *view, const QString &elementId)
{
    const QPoint at = readyCentreOf(view, elementId);
    if (at.isNull() || !view->focusProxy())
        return false;
    QTest::mouseMove(view->focusProxy(), at);
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    return true;
}

bool clickToRun(QWebEngineView *view, const QString &script)
{
    const QString add = QStringLiteral(
        "(function(){var b=document.createElement('button');b.id='tolvaren-click-to-run';"
        "b.style.cssText='position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483647;opacity:0';"
        "b.onclick=function(){b.remove();%1};document.documentElement.appendChild(b);return true;})()")
                            .arg(script);
    return evaluate(view->page(), add).toBool() && click(view, QStringLiteral("tolvaren-click-to-run"));
}

bool hover(QWebEngineView *view, const QString &elementId)
{
    const QPoint at = readyCentreOf(view, elementId);
    if (at.isNull() || !view->focusProxy())
        return false;
    QTest::mouseMove(view->focusProxy(), at + QPoint(1, 0));
    QTest::mouseMove(view->focusProxy(), at);
    return true;
}

QMenu *rightClick(QWebEngineView *view, const QPoint &at)
{
    QWidget *input = view->focusProxy();
    if (!input)
        return nullptr;
    // The engine drops input for a page it has not drawn yet: clicked again, as a user would.
    QMenu *menu = nullptr;
    for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
        QTest::mouseMove(input, at);
        QTest::mousePress(input, Qt::RightButton, {}, at);
        QTest::mouseRelease(input, Qt::RightButton, {}, at);
        (void)Wait::until([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 2000);
    }
    return menu;
}

namespace {

// What happened to a menu while a test chose from it, for the warning when the choice failed.
class MenuTrace : public QObject
{
public:
    explicit MenuTrace(QMenu *menu) : QObject(menu), m_menu(menu)
    {
        m_clock.start();
        menu->installEventFilter(this);
        m_focus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            note(QStringLiteral("focus to %1").arg(now ? QString::fromLatin1(now->metaObject()->className()) : "none"));
        });
    }
    ~MenuTrace() override { disconnect(m_focus); }

    void note(const QString &what) { m_lines << QStringLiteral("%1 ms %2").arg(m_clock.elapsed()).arg(what); }
    // Hidden before any press reached it: not by the test's click.
    bool hiddenUnpressed() const { return m_hiddenUnpressed; }
    QString text() const { return m_lines.join(QStringLiteral("; ")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_menu)
            return false;
        switch (event->type()) {
        case QEvent::Hide:
            m_hiddenUnpressed = m_hiddenUnpressed || !m_pressed;
            note(QStringLiteral("hidden"));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressed = true;
            const QAction *at = m_menu->actionAt(mouse->position().toPoint());
            note(QStringLiteral("%1 at %2,%3 on \"%4\" (lit: \"%5\")")
                     .arg(event->type() == QEvent::MouseButtonPress ? "press" : "release")
                     .arg(mouse->position().x())
                     .arg(mouse->position().y())
                     .arg(at ? at->text() : QString(), m_menu->activeAction() ? m_menu->activeAction()->text() : QString()));
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QMenu *m_menu;
    QElapsedTimer m_clock;
    QStringList m_lines;
    bool m_pressed = false;
    bool m_hiddenUnpressed = false;
    QMetaObject::Connection m_focus;
};

enum class Choice { Chosen, ClosedBeforeTheClick, Failed };

Choice chooseOnce(QWebEngineView *view, const QPoint &at, const QString &caption, QString *trace)
{
    const QPointer<QMenu> menu = rightClick(view, at);
    if (!menu) {
        qWarning("chooseFromMenu: no menu came for the right-click");
        return Choice::Failed;
    }
    const QPointer<MenuTrace> watch = new MenuTrace(menu);
    const auto forget = qScopeGuard([&] { delete watch; });
    const auto closedEarly = [&] {
        *trace = watch ? watch->text() : QString();
        return Choice::ClosedBeforeTheClick;
    };
    QStringList items;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || action->text() != caption) {
            items << action->text();
            continue;
        }
        // Pointed at, then clicked, as a user does. A menu ignores the pointer until it has moved
        // since the menu opened (a few moves, or a distance), and a release it ignores closes it
        // without running anything: the pointer comes to the item in steps across it.
        const QRect item = menu->actionGeometry(action);
        const QPoint centre = item.center();
        for (int step = 0; step <= 8 && menu && !watch->hiddenUnpressed(); ++step)
            QTest::mouseMove(menu, QPoint(item.left() + 2 + (centre.x() - item.left() - 2) * step / 8, centre.y()));
        if (!Wait::until([&] { return !menu || watch->hiddenUnpressed() || menu->activeAction() == action; }, 5000)) {
            qWarning("chooseFromMenu: \"%s\" did not light up under the pointer", qPrintable(caption));
            return Choice::Failed;
        }
        if (!menu || watch->hiddenUnpressed())
            return closedEarly();
        bool triggered = false;
        QObject::connect(action, &QAction::triggered, watch, [&triggered] { triggered = true; });
        QTest::mouseClick(menu, Qt::LeftButton, {}, centre);
        if (watch)
            watch->note(triggered ? QStringLiteral("chosen") : QStringLiteral("not chosen"));
        if (!triggered && (!watch || watch->hiddenUnpressed()))
            return closedEarly();
        if (!triggered) {
            *trace = watch ? watch->text() : QString();
            qWarning("chooseFromMenu: the menu closed without choosing \"%s\": %s", qPrintable(caption),
                     qPrintable(*trace));
            return Choice::Failed;
        }
        if (!Wait::until([] { return QApplication::activePopupWidget() == nullptr; })) {
            qWarning("chooseFromMenu: the menu stayed open after the click on \"%s\"", qPrintable(caption));
            return Choice::Failed;
        }
        return Choice::Chosen;
    }
    qWarning("chooseFromMenu: no item \"%s\" in the menu: %s", qPrintable(caption),
             qPrintable(items.join(QStringLiteral(", "))));
    menu->close();
    return Choice::Failed;
}

} // namespace

bool chooseFromMenu(QWebEngineView *view, const QPoint &at, const QString &caption)
{
    QString trace;
    Choice choice = chooseOnce(view, at, caption, &trace);
    if (choice == Choice::ClosedBeforeTheClick) {
        // Something else took the menu away before the click came (a user would right-click again):
        // said, so that it stays visible, and tried once more.
        qWarning("chooseFromMenu: the menu closed before \"%s\" was clicked, right-clicking again: %s",
                 qPrintable(caption), qPrintable(trace));
        choice = chooseOnce(view, at, caption, &trace);
        if (choice == Choice::ClosedBeforeTheClick)
            qWarning("chooseFromMenu: the menu closed again before the click: %s", qPrintable(trace));
    }
    return choice == Choice::Chosen;
}

} // namespace PageDriver
