#include "engine/devtools/TFrameModel.h"

#include <QJsonArray>
#include <QSet>

#include <utility>

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

void TFrameModel::add(const QString &id, const QString &parentId, const QString &name)
{
    if (id.isEmpty() || id == parentId)
        return;
    Node &node = m_nodes[id];
    node.name = name;
    if (node.parent == parentId)
        return;
    if (m_nodes.contains(node.parent))
        m_nodes[node.parent].children.removeAll(id);
    node.parent = parentId;
    if (!parentId.isEmpty())
        m_nodes[parentId].children.append(id);
}

void TFrameModel::seed(const QJsonObject &frameTree)
{
    // Iteratively: the tree may be as deep as the engine lets it be.
    QList<std::pair<QJsonObject, QString>> pending{{frameTree, QString()}};
    while (!pending.isEmpty()) {
        const auto [tree, parent] = pending.takeFirst();
        const QJsonObject frame = tree.value(QLatin1String("frame")).toObject();
        const QString id = text(frame, "id");
        const QString parentId = parent.isEmpty() ? text(frame, "parentId") : parent;
        if (id.isEmpty())
            continue;
        add(id, parentId, text(frame, "name"));
        const QJsonArray children = tree.value(QLatin1String("childFrames")).toArray();
        // A tree holds the frames of its own process in document order. The frames of other
        // processes a frame already has (their sessions may be seeded first) come after them.
        QStringList ordered;
        for (const QJsonValue &child : children) {
            const QString childId = text(child.toObject().value(QLatin1String("frame")).toObject(), "id");
            if (!childId.isEmpty() && childId != id && !ordered.contains(childId)) {
                add(childId, id, QString());
                ordered << childId;
            }
        }
        if (!ordered.isEmpty()) {
            QStringList &known = m_nodes[id].children;
            for (const QString &childId : std::as_const(ordered))
                known.removeAll(childId);
            known = ordered + known;
        }
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            pending.prepend({children.at(i).toObject(), id});
    }
}

void TFrameModel::attached(const QString &id, const QString &parentId)
{
    if (!m_nodes.contains(id))
        add(id, parentId, QString());
}

void TFrameModel::navigated(const QJsonObject &frame)
{
    const QString id = text(frame, "id");
    const QString parentId = text(frame, "parentId");
    if (m_nodes.contains(id)) {
        // A new document: the frames of the one before are gone (those of another process too,
        // whose targets end with them).
        for (const QString &child : std::exchange(m_nodes[id].children, {}))
            remove(child);
    }
    add(id, parentId.isEmpty() ? m_nodes.value(id).parent : parentId, text(frame, "name"));
}

void TFrameModel::detached(const QString &id, bool swapped)
{
    if (swapped || !m_nodes.contains(id))
        return;
    const QString parent = m_nodes.value(id).parent;
    if (m_nodes.contains(parent))
        m_nodes[parent].children.removeAll(id);
    remove(id);
}

void TFrameModel::remove(const QString &id)
{
    QStringList pending{id};
    while (!pending.isEmpty()) {
        const Node node = m_nodes.take(pending.takeLast());
        pending += node.children;
    }
}

QList<DevToolsMessages::FrameEntry> TFrameModel::frames(const QString &mainFrame) const
{
    QList<DevToolsMessages::FrameEntry> frames;
    if (!m_nodes.contains(mainFrame))
        return frames;
    QStringList pending{mainFrame};
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const QString id = pending.takeFirst();
        if (seen.contains(id) || !m_nodes.contains(id))
            continue;
        seen.insert(id);
        const Node &node = m_nodes[id];
        frames.append({id, node.name});
        pending = node.children + pending;
    }
    return frames;
}
