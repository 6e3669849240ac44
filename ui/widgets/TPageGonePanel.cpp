#include "ui/widgets/TPageGonePanel.h"

#include "engine/language/UiLanguage.h"

#include <QEvent>
#include <QGuiApplication>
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
    // The window speaks Persian whatever the language installed; why says it in that language.
    m_message->setText(UiLanguage::persianText(
        "TPageGonePanel",
        QT_TRANSLATE_NOOP("TPageGonePanel", "This page stopped showing. Reload the page to see it again.")));
    // Its own line, in its language's direction, so that its closing punctuation stays at its end.
    m_why->setObjectName(QStringLiteral("PageGoneWhyLbl"));
    m_why->setLayoutDirection(QGuiApplication::layoutDirection());
    m_why->setAlignment(Qt::AlignCenter);
    m_why->setWordWrap(true);
    m_why->setText(why);
    m_reload->setObjectName(QStringLiteral("PageGoneReloadBtn"));
    const char *reload = QT_TRANSLATE_NOOP("TPageGonePanel", "Reload");
    const QString persianReload = UiLanguage::persianText("TPageGonePanel", reload);
    m_reload->setText(UiLanguage::persian() ? persianReload
                                            : persianReload + QStringLiteral(" (") + tr(reload) + QLatin1Char(')'));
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
