#include "ui/TPageGonePanel.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPageGonePanel::TPageGonePanel(const QString &why, QWidget *view)
    : QFrame(view), m_message(new QLabel(this)), m_why(new QLabel(this)), m_reload(new QPushButton(this))
{
    setObjectName(QStringLiteral("PageGonePnl"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    m_message->setObjectName(QStringLiteral("PageGoneLbl"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setText(QStringLiteral("نمایش این صفحه متوقف شد. برای دیدن دوبارهٔ آن، صفحه را دوباره بارگذاری کنید."));
    // Its own line, left to right, so that its closing punctuation stays at its end.
    m_why->setObjectName(QStringLiteral("PageGoneWhyLbl"));
    m_why->setLayoutDirection(Qt::LeftToRight);
    m_why->setAlignment(Qt::AlignCenter);
    m_why->setWordWrap(true);
    m_why->setText(why);
    m_reload->setObjectName(QStringLiteral("PageGoneReloadBtn"));
    m_reload->setText(QStringLiteral("بارگذاری دوباره (Reload)"));
    connect(m_reload, &QPushButton::clicked, this, &TPageGonePanel::reloadClicked);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_message);
    layout->addWidget(m_why);
    layout->addWidget(m_reload, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    view->installEventFilter(this);
    setGeometry(view->rect());
    raise();
    show();
    m_reload->setFocus();
}

bool TPageGonePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(watched)->rect());
    // The view makes a new child for the page's next renderer; the panel stays above it.
    else if (watched == parent() && event->type() == QEvent::ChildAdded)
        raise();
    return QFrame::eventFilter(watched, event);
}
