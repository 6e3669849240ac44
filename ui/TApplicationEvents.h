#pragma once
// Sees every key message the application's UI loop delivers, before the control it is meant for,
// and may swallow it. UI thread.

#include "engine/TKeyMessage.h"

#include <QObject>
#include <functional>

class TApplicationEvents : public QObject
{
    Q_OBJECT
public:
    // receiver: the widget the key goes to; set Handled to swallow the key.
    using MessageHandler = std::function<void(QWidget *receiver, const TNativeKeyMessage &Msg, bool &Handled)>;

    explicit TApplicationEvents(QObject *parent = nullptr);
    ~TApplicationEvents() override;

    void setOnMessage(MessageHandler handler) { m_onMessage = std::move(handler); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MessageHandler m_onMessage;
};
