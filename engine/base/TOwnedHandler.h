#pragma once
// A question the engine asks the window and one receiver answers through a reference (the menu to
// fill, the key to swallow, the path to download to). A signal would let any number of receivers
// answer, in an order nobody chose; this has one owner: setting it again replaces the handler
// before, and nothing is called once the owner is deleted. UI thread.

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

template <typename... Args>
class TOwnedHandler
{
public:
    using Function = std::function<void(Args...)>;

    void set(QObject *owner, Function function)
    {
        m_owner = owner;
        m_function = owner ? std::move(function) : Function();
    }
    template <typename Owner>
    void set(Owner *owner, void (Owner::*method)(Args...))
    {
        set(owner, bind(owner, method));
    }
    template <typename Owner>
    static Function bind(Owner *owner, void (Owner::*method)(Args...))
    {
        return [owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); };
    }

    // Asks the owner; false, and nothing called, while there is none.
    bool operator()(Args... args) const
    {
        if (!m_owner || !m_function)
            return false;
        m_function(std::forward<Args>(args)...);
        return true;
    }

    QObject *owner() const { return m_owner; }

private:
    QPointer<QObject> m_owner;
    Function m_function;
};
