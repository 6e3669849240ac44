#include "ui/TKeyRouter.h"

#include "engine/TCEFWindowParent.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr quint32 kRepeated = 1u << 30; // in a key message's lParam

// A page's view, the developer tools' view and a pop-up's window all sit in a browser host.
bool inBrowserHost(QWidget *widget)
{
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (qobject_cast<TCEFWindowParent *>(widget))
            return true;
    return false;
}

quint32 virtualKeyOf(int qtKey)
{
    const QKeyEvent probe(QEvent::KeyPress, qtKey, Qt::NoModifier);
    TNativeKeyMessage message;
    return TNativeKeyMessage::fromEvent(&probe, message) ? message.wParam & 0xFFFF : 0;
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
    const quint32 virtualKey = virtualKeyOf(qtKey);
    Q_ASSERT(!bindingFor(qtKey));
    Q_ASSERT(reach != Reach::ControlsAndPagesOnRelease || virtualKey != 0); // a page reports it by that code
    m_bindings.push_back({qtKey, virtualKey, reach, std::move(handler)});
}

const TKeyRouter::Binding *TKeyRouter::bindingFor(int qtKey) const
{
    for (const Binding &binding : m_bindings)
        if (binding.qtKey == qtKey)
            return &binding;
    return nullptr;
}

const TKeyRouter::Binding *TKeyRouter::bindingForVirtualKey(quint32 virtualKey) const
{
    // Only keys acted on after the page come back from it; a key without a virtual-key code
    // here cannot be told from another.
    for (const Binding &binding : m_bindings)
        if (binding.reach == Reach::ControlsAndPagesOnRelease && binding.virtualKey != 0
            && binding.virtualKey == virtualKey)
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
    case Reach::ControlsAndPagesOnRelease: {
        TNativeKeyMessage message;
        if (!TNativeKeyMessage::fromEvent(&key, message))
            return false;
        if (inBrowserHost(receiver)) {
            // Hosted content's key: a page hands it back if it leaves it, the developer tools keep
            // theirs. Taken here too, the page's release would act a second time.
            if (message.message == TNativeKeyMessage::KeyDown && !key.isAutoRepeat())
                pressBegins(binding->virtualKey);
            return false;
        }
        if (receiver->window() != m_window)
            return false;
        return take(*binding, message);
    }
    }
    return false;
}

bool TKeyRouter::fromPage(const TNativeKeyMessage &message)
{
    const Binding *binding = bindingForVirtualKey(message.wParam & 0xFFFF);
    return binding && take(*binding, message);
}

bool TKeyRouter::take(const Binding &binding, const TNativeKeyMessage &message)
{
    if (message.message == TNativeKeyMessage::KeyDown) {
        if (!(message.lParam & kRepeated))
            pressBegins(binding.virtualKey);
        return true;
    }
    if (message.message != TNativeKeyMessage::KeyUp)
        return false;
    // One release acts per press, whichever source brings it.
    if (m_actedSincePress.contains(binding.virtualKey))
        return true;
    m_actedSincePress.insert(binding.virtualKey);
    binding.handler();
    return true;
}

void TKeyRouter::pressBegins(quint32 virtualKey)
{
    m_actedSincePress.remove(virtualKey);
}
