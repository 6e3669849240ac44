#include "PageDriver.h"

#include "Wait.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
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

// Where the element settles: right after the view was resized the page may still lay itself out.
QPoint settledCentreOf(QWebEngineView *view, const QString &elementId)
{
    QPoint at = centreOf(view, elementId);
    for (int i = 0; i < 20; ++i) {
        Wait::elapse(100);
        const QPoint again = centreOf(view, elementId);
        if (again == at)
            break;
        at = again;
    }
    return at;
}

bool click(QWebEngineView *view, const QString &elementId)
{
    const QPoint at = settledCentreOf(view, elementId);
    if (at.isNull() || !view->focusProxy())
        return false;
    QTest::mouseMove(view->focusProxy(), at);
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    return true;
}

bool hover(QWebEngineView *view, const QString &elementId)
{
    const QPoint at = settledCentreOf(view, elementId);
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

bool chooseFromMenu(QWebEngineView *view, const QPoint &at, const QString &caption)
{
    QMenu *menu = rightClick(view, at);
    if (!menu) {
        qWarning("chooseFromMenu: no menu came for the right-click");
        return false;
    }
    QStringList items;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->text() == caption) {
            // Pointed at, then clicked, as a user does. A menu ignores the pointer until it has moved
            // since the menu opened (a few moves, or a distance), and a release it ignores closes it
            // without running anything: the pointer comes to the item in steps across it.
            const QRect item = menu->actionGeometry(action);
            const QPoint centre = item.center();
            for (int step = 0; step <= 8; ++step)
                QTest::mouseMove(menu, QPoint(item.left() + 2 + (centre.x() - item.left() - 2) * step / 8, centre.y()));
            if (!Wait::until([&] { return menu->activeAction() == action; }, 5000)) {
                qWarning("chooseFromMenu: \"%s\" did not light up under the pointer", qPrintable(caption));
                return false;
            }
            bool triggered = false;
            const QMetaObject::Connection watch =
                QObject::connect(action, &QAction::triggered, menu, [&triggered] { triggered = true; });
            QTest::mouseClick(menu, Qt::LeftButton, {}, centre);
            QObject::disconnect(watch); // the action triggers inside the click, or not at all
            if (!Wait::until([] { return QApplication::activePopupWidget() == nullptr; })) {
                qWarning("chooseFromMenu: the menu stayed open after the click on \"%s\"", qPrintable(caption));
                return false;
            }
            if (!triggered)
                qWarning("chooseFromMenu: the menu closed without choosing \"%s\"", qPrintable(caption));
            return triggered;
        }
        items << action->text();
    }
    qWarning("chooseFromMenu: no item \"%s\" in the menu: %s", qPrintable(caption),
             qPrintable(items.join(QStringLiteral(", "))));
    menu->close();
    return false;
}

} // namespace PageDriver
