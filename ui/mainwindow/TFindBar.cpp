/*
 * A small bar that passes the typed text to the browser's search and shows the match count the
 * browser signals back. Each edit searches forward and Enter repeats the search in either
 * direction. Event filters on the field and on the page area supply the keys and keep the bar in
 * position. Opening remembers which widget had the focus, and closing ends the search and gives
 * the focus back.
 */
#include "ui/mainwindow/TFindBar.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFindBar::TFindBar(TWebBrowser *browser, QWidget *pageArea)
    : QWidget(pageArea->parentWidget()), m_browser(browser), m_pageArea(pageArea), m_field(new QLineEdit(this)),
      m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);
    m_field->setObjectName(QStringLiteral("FindField"));
    m_field->setPlaceholderText(TFindBar::tr("Find in page"));
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setMinimumWidth(200);
    m_count->setObjectName(QStringLiteral("FindCount"));
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("FindCloseBtn"));
    closeButton->setText(QStringLiteral("\u00d7"));
    closeButton->setToolTip(TFindBar::tr("Close"));
    closeButton->setAccessibleName(TFindBar::tr("Close"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_field);
    layout->addWidget(m_count);
    layout->addWidget(closeButton);
    // Hidden explicitly, so that the bar does not appear together with its parent; openBar shows
    // it.
    hide();

    // textEdited comes from the user's typing only, not from text set by code.
    connect(m_field, &QLineEdit::textEdited, this, [this] { find(false); });
    connect(closeButton, &QToolButton::clicked, this, &TFindBar::closeBar);
    connect(m_browser, &TWebBrowser::textFound, this, &TFindBar::showCount);
    m_field->installEventFilter(this);
    m_pageArea->installEventFilter(this);
}

void TFindBar::openBar()
{
    // Only a real opening records the focus. A second Ctrl+F while the bar shows would otherwise
    // record the bar's own field and lose the widget to return to.
    if (!isVisible()) {
        QWidget *focused = QApplication::focusWidget();
        // A focused widget in another window is not recorded, so closing the bar does not pull the
        // focus back there.
        m_focusBefore = focused && focused->window() == window() ? focused : nullptr;
        show();
        raise();
        place();
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void TFindBar::closeBar()
{
    if (!isVisible())
        return;
    hide();
    m_browser->stopFinding();
    m_count->clear();
    // The QPointer is null if that widget was destroyed meanwhile or none was recorded; the focus
    // is then left alone.
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

bool TFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pageArea) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            place();
        // The page area is only watched: its events must go on to it.
        return false;
    }
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        find(key->modifiers() & Qt::ShiftModifier);
        // True keeps the key from the line edit, since it has been fully handled here.
        return true;
    case Qt::Key_Escape:
        closeBar();
        return true;
    default:
        return false;
    }
}

void TFindBar::place()
{
    // At the top of the page, on the side its text starts from (the right, in Persian), clear of
    // the page's scroll bar there.
    constexpr int ScrollBarRoom = 16;
    // The size follows the contents, so a longer count widens the bar. The position depends on the
    // width and must be worked out afterwards.
    resize(sizeHint());
    const QRect area = m_pageArea->geometry();
    // With an area at x 100, 800 wide, and a bar 300 wide, right-to-left gives 100 + 800 - 300 -
    // 16 = 584; left-to-right gives 100. The area and the bar share a parent, so the coordinates
    // need no mapping.
    const int x = layoutDirection() == Qt::RightToLeft ? area.x() + area.width() - width() - ScrollBarRoom : area.x();
    move(x, area.top());
}

void TFindBar::find(bool backward)
{
    const QString text = m_field->text();
    if (text.isEmpty())
        m_count->clear();
    m_browser->findText(text, backward);
}

void TFindBar::showCount(int activeMatch, int matches)
{
    // A count that arrives after the field was emptied would bring back the label that find has
    // just cleared.
    if (m_field->text().isEmpty())
        return;
    m_count->setText(TFindBar::tr("%1 of %2").arg(UiLanguage::number(activeMatch), UiLanguage::number(matches)));
    // The new text may change the bar's width, and in right-to-left its left edge has to move with
    // it.
    place();
}
