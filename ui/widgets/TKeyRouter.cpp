#include "ui/widgets/TKeyRouter.h"

#include "engine/base/TBrowserHost.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A page's view, the developer tools' view and a pop-up's window all sit in a browser host.
bool inBrowserHost(QWidget *widget)
{
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (qobject_cast<TBrowserHost *>(widget))
            return true;
    return false;
}

// The keypad's + is the other +.
QKeyCombination combinationOf(const QKeyEvent &key)
{
    return QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key()));
}

} // namespace

TKeyRouter::TKeyRouter(QWidget *window) : QObject(window), m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TKeyRouter::~TKeyRouter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void TKeyRouter::bind(int qtKey, Reach reach, std::function<bool()> handler)
{
    m_bindings.push_back({{QKeyCombination(Qt::Key(qtKey))}, true, reach,
                          [handler = std::move(handler)](int) { return handler(); }});
}

void TKeyRouter::bind(const QList<QKeyCombination> &keys, std::function<void(int page)> handler)
{
    m_bindings.push_back({keys, false, Reach::ControlsAndPagesOnRelease, [handler = std::move(handler)](int page) {
                              handler(page);
                              return true;
                          }});
}

const TKeyRouter::Binding *TKeyRouter::bindingFor(const QKeyEvent &key) const
{
    const QKeyCombination pressed = combinationOf(key);
    for (const Binding &binding : m_bindings)
        if (!binding.anyModifiers && binding.keys.contains(pressed))
            return &binding;
    for (const Binding &binding : m_bindings)
        if (binding.anyModifiers && binding.keys.first().key() == pressed.key())
            return &binding;
    return nullptr;
}

bool TKeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || !watched->isWidgetType()
        || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    return fromWindow(static_cast<QWidget *>(watched), *static_cast<QKeyEvent *>(event));
}

bool TKeyRouter::fromWindow(QWidget *receiver, const QKeyEvent &key)
{
    const Binding *binding = bindingFor(key);
    if (binding && binding->reach == Reach::WindowBeforePage) {
        if (key.type() != QEvent::KeyPress || key.isAutoRepeat() || key.modifiers() != Qt::NoModifier
            || receiver->window() != m_window)
            return false;
        return binding->handler(WindowControls);
    }
    // Hosted content's key: a page hands it back if it leaves it, the developer tools keep theirs.
    // Taken here too, the page's release would act a second time.
    if (inBrowserHost(receiver) || receiver->window() != m_window)
        return false;
    return take(binding, key, WindowControls);
}

bool TKeyRouter::fromPage(const QKeyEvent &key, int page)
{
    // Only keys acted on after the page come back from it.
    const Binding *binding = bindingFor(key);
    if (binding && binding->reach != Reach::ControlsAndPagesOnRelease)
        return false;
    return take(binding, key, page);
}

bool TKeyRouter::take(const Binding *binding, const QKeyEvent &key, int page)
{
    if (key.type() == QEvent::KeyPress) {
        if (!binding)
            return false;
        if (!key.isAutoRepeat())
            m_pressed.insert(key.key(), {size_t(binding - m_bindings.data()), page});
        return true;
    }
    // The release goes with its press, whatever modifiers are still held by then.
    const auto press = m_pressed.constFind(key.key());
    if (press == m_pressed.cend())
        return binding; // a release of nothing does nothing
    // A held key repeats its press only; what X reports as repeated releases are not the key let go.
    if (key.isAutoRepeat())
        return false;
    const Press acted = *press;
    m_pressed.erase(press);
    m_bindings[acted.binding].handler(acted.page);
    return true;
}
