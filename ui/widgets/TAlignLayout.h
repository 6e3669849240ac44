#pragma once
// Docks a container's children the way the windows were designed: each child names its side in the
// dynamic property "align" ("top", "bottom", "left", "right", "client"; "custom" and none are left
// where the code puts them). Top and bottom children take the full width first, then left and right
// ones the remaining height, then the client child the rest; children of one side stack outwards-in
// in the order of their design positions. A docked child keeps its own size across the dock (its
// height at the top, its width at the side), so code may resize it and the rest follows. Hidden
// children take no room. Geometry is literal: right-to-left text does not mirror it. UI thread.

#include <QLayout>
#include <QList>

class TAlignLayout : public QLayout
{
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget *container);
    ~TAlignLayout() override;

    // Gives every widget under root (root included) whose children are docked a layout of this
    // kind, and hides the children marked "hiddenAtStart".
    static void install(QWidget *root);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Side { Top, Bottom, Left, Right, Client };
    struct Docked {
        QLayoutItem *item;
        Side side;
        QSize size; // the child's own size; the docked dimension is overwritten by the layout
    };
    void addDocked(QWidget *child, Side side);

    QList<Docked> m_docked; // in docking order
    QSize m_designSize;
    bool m_placing = false;
};
