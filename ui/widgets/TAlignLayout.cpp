#include "ui/widgets/TAlignLayout.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

const char *const kAlign = "align";

int sideOf(const QWidget *child)
{
    static const char *const names[] = {"top", "bottom", "left", "right", "client"};
    const QString align = child->property(kAlign).toString();
    for (int i = 0; i < 5; ++i)
        if (align == QLatin1String(names[i]))
            return i;
    return -1;
}

// "left,top,right,bottom" inside the container's edge, e.g. a panel's padding.
QMargins paddingOf(const QWidget *container)
{
    const QStringList parts = container->property("padding").toString().split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

} // namespace

TAlignLayout::TAlignLayout(QWidget *container) : QLayout(container), m_designSize(container->size())
{
    setContentsMargins(paddingOf(container));
    setSizeConstraint(QLayout::SetNoConstraint);

    // Design order within each side: outermost first.
    QList<QWidget *> children;
    for (QObject *object : container->children())
        if (auto *child = qobject_cast<QWidget *>(object); child && !child->isWindow() && sideOf(child) >= 0)
            children << child;
    std::stable_sort(children.begin(), children.end(), [](QWidget *a, QWidget *b) {
        const int side = sideOf(a);
        if (side != sideOf(b))
            return side < sideOf(b);
        const QRect ra = a->geometry(), rb = b->geometry();
        switch (side) {
        case Top: return ra.top() < rb.top();
        case Bottom: return ra.bottom() > rb.bottom();
        case Left: return ra.left() < rb.left();
        case Right: return ra.right() > rb.right();
        default: return false;
        }
    });
    for (QWidget *child : children)
        addDocked(child, Side(sideOf(child)));
}

TAlignLayout::~TAlignLayout()
{
    for (const Docked &docked : std::as_const(m_docked)) {
        if (QWidget *widget = docked.item->widget())
            widget->removeEventFilter(this);
        delete docked.item;
    }
}

void TAlignLayout::install(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->property("hiddenAtStart").toBool())
            widget->hide();
        const bool docksChildren = std::any_of(widget->children().cbegin(), widget->children().cend(),
                                               [](QObject *o) {
                                                   auto *w = qobject_cast<QWidget *>(o);
                                                   return w && sideOf(w) >= 0;
                                               });
        if (docksChildren && !widget->layout())
            new TAlignLayout(widget);
    }
}

void TAlignLayout::addDocked(QWidget *child, Side side)
{
    addChildWidget(child);
    m_docked.append({new QWidgetItem(child), side, child->size()});
    child->installEventFilter(this);
    invalidate();
}

void TAlignLayout::addItem(QLayoutItem *item)
{
    // Only docked children belong here; anything else added keeps its own place.
    m_docked.append({item, Client, item->sizeHint()});
}

QLayoutItem *TAlignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_docked.size() ? m_docked.at(index).item : nullptr;
}

QLayoutItem *TAlignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_docked.size())
        return nullptr;
    QLayoutItem *item = m_docked.takeAt(index).item;
    if (QWidget *widget = item->widget())
        widget->removeEventFilter(this);
    return item;
}

int TAlignLayout::count() const
{
    return int(m_docked.size());
}

QSize TAlignLayout::sizeHint() const
{
    return m_designSize;
}

QSize TAlignLayout::minimumSize() const
{
    // A designed window may be made smaller than its content; docked children are clipped.
    return {0, 0};
}

void TAlignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QRect free = rect.marginsRemoved(contentsMargins());
    m_placing = true;
    for (int pass = Top; pass <= Client; ++pass) {
        for (const Docked &docked : std::as_const(m_docked)) {
            QWidget *widget = docked.item->widget();
            if (docked.side != pass || !widget || widget->isHidden())
                continue;
            QRect place;
            switch (docked.side) {
            case Top:
                place = QRect(free.left(), free.top(), free.width(), docked.size.height());
                free.setTop(free.top() + docked.size.height());
                break;
            case Bottom:
                place = QRect(free.left(), free.bottom() + 1 - docked.size.height(), free.width(),
                              docked.size.height());
                free.setBottom(free.bottom() - docked.size.height());
                break;
            case Left:
                place = QRect(free.left(), free.top(), docked.size.width(), free.height());
                free.setLeft(free.left() + docked.size.width());
                break;
            case Right:
                place = QRect(free.right() + 1 - docked.size.width(), free.top(), docked.size.width(),
                              free.height());
                free.setRight(free.right() - docked.size.width());
                break;
            case Client:
                place = free;
                break;
            }
            // A container smaller than its docked children clips them rather than inverting them.
            place.setSize(place.size().expandedTo(QSize(0, 0)));
            widget->setGeometry(place);
        }
    }
    m_placing = false;
}

bool TAlignLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_placing && event->type() == QEvent::Resize) {
        // The code resized a docked child: keep its new size across the dock and re-dock.
        for (Docked &docked : m_docked) {
            if (docked.item->widget() == watched) {
                const QSize size = static_cast<QWidget *>(watched)->size();
                if (docked.side == Top || docked.side == Bottom) {
                    if (size.height() == docked.size.height())
                        break;
                    docked.size.setHeight(size.height());
                } else if (docked.side == Left || docked.side == Right) {
                    if (size.width() == docked.size.width())
                        break;
                    docked.size.setWidth(size.width());
                } else {
                    break;
                }
                if (parentWidget())
                    setGeometry(parentWidget()->contentsRect());
                break;
            }
        }
    }
    return QLayout::eventFilter(watched, event);
}
