#include "ui/widgets/TKeyRouter.h"

#include "engine/browser/TBrowserHost.h"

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
    Q_ASSERT(!bindingFor(qtKey));
    m_bindings.push_back({qtKey, reach, std::move(handler)});
}

const TKeyRouter::Binding *TKeyRouter::bindingFor(int qtKey) const
{
    for (const Binding &binding : m_bindings)
        if (binding.qtKey == qtKey)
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
    const Binding *binding = bindingFor(key.key());
    if (!binding)
        return false;
    switch (binding->reach) {
    case Reach::WindowBeforePage:
        if (key.type() != QEvent::KeyPress || key.isAutoRepeat() || key.modifiers() != Qt::NoModifier
            || receiver->window() != m_window)
            return false;
        return binding->handler();
    case Reach::ControlsAndPagesOnRelease:
        if (inBrowserHost(receiver)) {
            // Hosted content's key: a page hands it back if it leaves it, the developer tools keep
            // theirs. Taken here too, the page's release would act a second time.
            if (key.type() == QEvent::KeyPress && !key.isAutoRepeat())
                m_pressed.insert(binding->qtKey);
            return false;
        }
        if (receiver->window() != m_window)
            return false;
        return take(*binding, key);
    }
    return false;
}

bool TKeyRouter::fromPage(const QKeyEvent &key)
{
    // Only keys acted on after the page come back from it.
    const Binding *binding = bindingFor(key.key());
    return binding && binding->reach == Reach::ControlsAndPagesOnRelease && take(*binding, key);
}

bool TKeyRouter::take(const Binding &binding, const QKeyEvent &key)
{
    if (key.type() == QEvent::KeyPress) {
        if (!key.isAutoRepeat())
            m_pressed.insert(binding.qtKey);
        return true;
    }
    // A held key repeats its press only; what X reports as repeated releases are not the key let go.
    if (key.isAutoRepeat())
        return false;
    // One release acts per press, whichever source brings it; a release of nothing does nothing.
    if (m_pressed.remove(binding.qtKey))
        binding.handler();
    return true;
}
