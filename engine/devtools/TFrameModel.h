#pragma once
// Inside the engine layer only: the frames of the inspected page as the protocol's Page events tell
// them, one frame a message, so a page nested any depth is known whole (the engine cannot hand out
// a frame tree nested deeper than some 150 frames). Seeded from Page.getFrameTree when a session
// starts. Frame ids are the engine's frame tokens, the same in every target, so a frame of another
// process keeps its place under its parent. The messages come from pages' processes: nothing here
// trusts their form. UI thread.

#include "engine/devtools/TDevToolsMessages.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class TFrameModel
{
public:
    // Page.getFrameTree's tree, from any target's session.
    void seed(const QJsonObject &frameTree);
    void attached(const QString &id, const QString &parentId);
    // Page.frameNavigated's frame. A main frame's new document takes every other frame with it.
    void navigated(const QJsonObject &frame);
    // Swapped: the frame went to another process, where its target goes on with it.
    void detached(const QString &id, bool swapped);
    void clear() { m_nodes.clear(); }

    // From the main frame down: each frame, then the frames inside it, in the order they came.
    QList<DevToolsMessages::FrameEntry> frames(const QString &mainFrame) const;

private:
    struct Node {
        QString parent;
        QString name;
        QStringList children;
    };
    void add(const QString &id, const QString &parentId, const QString &name);
    void remove(const QString &id);

    QHash<QString, Node> m_nodes;
};
