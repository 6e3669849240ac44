// The frame model the protocol channel keeps from the engine's Page events: what each event does to
// the list the window copies (main frame first, each frame followed by those inside it).
#include "engine/devtools/TFrameModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

QJsonObject frame(const QString &id, const QString &parent, const QString &name = {})
{
    QJsonObject frame{{"id", id}, {"name", name}};
    if (!parent.isEmpty())
        frame.insert("parentId", parent);
    return frame;
}

QJsonObject tree(const QJsonObject &frame, const QJsonArray &children = {})
{
    return {{"frame", frame}, {"childFrames", children}};
}

QStringList listed(const TFrameModel &model, const QString &main = "M")
{
    QStringList out;
    for (const DevToolsMessages::FrameEntry &entry : model.frames(main))
        out << (entry.name.isEmpty() ? entry.id : entry.id + '=' + entry.name);
    return out;
}

} // namespace

class TestFrameModel : public QObject
{
    Q_OBJECT
private slots:
    void events_data();
    void events();
    void deepTreeFromEvents();
    void seedsInEitherOrder_data();
    void seedsInEitherOrder();
};

void TestFrameModel::events_data()
{
    QTest::addColumn<QStringList>("events"); // "attach id parent", "navigate id parent name", "detach id", "swap id"
    QTest::addColumn<QStringList>("expected");
    // Seeded with M { A=first { B }, C }.
    QTest::newRow("as seeded") << QStringList{} << QStringList{"M", "A=first", "B", "C"};
    QTest::newRow("a frame added to the last") << QStringList{"attach D M"} << QStringList{"M", "A=first", "B", "C", "D"};
    QTest::newRow("a frame named as it navigates")
        << QStringList{"attach D C", "navigate D C late"} << QStringList{"M", "A=first", "B", "C", "D=late"};
    QTest::newRow("a frame removed with what it holds") << QStringList{"detach A"} << QStringList{"M", "C"};
    QTest::newRow("a frame gone to another process keeps its place")
        << QStringList{"swap A", "navigate A M other", "attach E A"} << QStringList{"M", "A=other", "E", "C"};
    QTest::newRow("a new document of the main frame") << QStringList{"navigate M", "attach F M"}
                                                      << QStringList{"M", "F"};
    QTest::newRow("a frame's new document") << QStringList{"navigate A M first"} << QStringList{"M", "A=first", "C"};
    QTest::newRow("events of frames never heard of") << QStringList{"detach X", "swap Y"}
                                                     << QStringList{"M", "A=first", "B", "C"};
}

void TestFrameModel::events()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, expected);
    TFrameModel model;
    model.seed(tree(frame("M", {}), {tree(frame("A", "M", "first"), {tree(frame("B", "A"))}), tree(frame("C", "M"))}));
    for (const QString &event : std::as_const(events)) {
        const QStringList part = event.split(' ');
        if (part[0] == "attach")
            model.attached(part[1], part[2]);
        else if (part[0] == "navigate")
            model.navigated(frame(part[1], part.value(2), part.value(3)));
        else
            model.detached(part[1], part[0] == "swap");
    }
    QCOMPARE(listed(model), expected);
}

// Nested past what any tree the engine hands out can hold.
void TestFrameModel::deepTreeFromEvents()
{
    TFrameModel model;
    model.seed(tree(frame("M", {})));
    QString parent = "M";
    for (int i = 0; i < 2000; ++i) {
        const QString id = QString::number(i);
        model.attached(id, parent);
        parent = id;
    }
    const QStringList frames = listed(model);
    QCOMPARE(frames.size(), 2001);
    QCOMPARE(frames.first(), QStringLiteral("M"));
    QCOMPARE(frames.last(), QStringLiteral("1999"));
    model.detached("0", false);
    QCOMPARE(listed(model), QStringList{"M"});
}

// A frame of another process comes with a session of its own, whose tree may be seeded before the
// page's: it still follows the frames of the page's own process.
void TestFrameModel::seedsInEitherOrder_data()
{
    QTest::addColumn<bool>("otherProcessFirst");
    QTest::newRow("the page's process first") << false;
    QTest::newRow("the other process first") << true;
}

void TestFrameModel::seedsInEitherOrder()
{
    QFETCH(bool, otherProcessFirst);
    const QJsonObject page = tree(frame("M", {}), {tree(frame("A", "M", "first"), {tree(frame("B", "A"))}),
                                                   tree(frame("C", "M"))});
    const QJsonObject other = tree(frame("X", "M", "elsewhere"), {tree(frame("Y", "X"))});
    TFrameModel model;
    model.seed(otherProcessFirst ? other : page);
    model.seed(otherProcessFirst ? page : other);
    QCOMPARE(listed(model), QStringList({"M", "A=first", "B", "C", "X=elsewhere", "Y"}));
    // Seeding again changes nothing.
    model.seed(page);
    model.seed(other);
    QCOMPARE(listed(model), QStringList({"M", "A=first", "B", "C", "X=elsewhere", "Y"}));
}

QTEST_GUILESS_MAIN(TestFrameModel)
#include "tst_framemodel.moc"
