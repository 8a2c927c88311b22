#pragma once

#include "platform/AccessibleElements.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>

namespace vq::platform {

// An in-memory tree of elements per process. elementAt answers the innermost element whose
// extents hold the pixel; every call is counted. Held, elementAt waits until let go, as a slow
// application does. The trees are set before lookups run; the counts and the hold on any thread.
class FakeAccessibleElements final : public AccessibleElements {
public:
    struct Node {
        QString path;
        std::optional<QRect> extents;
        std::optional<AccessibleRole> role;
        QString parent; // empty: the top of the tree
    };

    bool available() override { return m_available; }
    std::optional<AccessibleElement> elementAt(qint64 pid, QPoint pixel, double timeout) override;
    std::optional<QRect> extents(const AccessibleElement& element, double timeout) override;
    std::optional<AccessibleRole> role(const AccessibleElement& element, double timeout) override;
    std::optional<AccessibleElement> parent(const AccessibleElement& element, double timeout) override;

    void setAvailable(bool available) { m_available = available; }
    // Nodes in any order; a node's parent is named by its path.
    void setTree(qint64 pid, QList<Node> nodes) { m_trees.insert(pid, std::move(nodes)); }

    int lookups() const { return m_lookups; }
    int calls() const { return m_calls; }
    double lastTimeout() const { return m_lastTimeout; }

    // While held, every elementAt waits (waiting() of them) until letGo.
    void hold();
    void letGo();
    int waiting() const { return m_waiting; }

private:
    const Node* find(const AccessibleElement& element);
    void waitWhileHeld();

    bool m_available = true;
    QHash<qint64, QList<Node>> m_trees;
    std::atomic<int> m_lookups = 0;
    std::atomic<int> m_calls = 0;
    std::atomic<double> m_lastTimeout = 0;
    QMutex m_holdLock;
    QWaitCondition m_released;
    bool m_held = false;
    std::atomic<int> m_waiting = 0;
};

} // namespace vq::platform
