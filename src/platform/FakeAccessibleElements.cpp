/*
 * Answers accessibility lookups from node lists that a test stores per process id. An element
 * handed out carries the process id as text in service and the node's path in path; the other
 * queries turn these back into a node through find. Only elementAt passes through the hold, which
 * is guarded by its own mutex and wait condition.
 */
#include "platform/FakeAccessibleElements.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace vq::platform {

void FakeAccessibleElements::hold()
{
    const QMutexLocker locked(&m_holdLock);
    m_held = true;
}

void FakeAccessibleElements::letGo()
{
    const QMutexLocker locked(&m_holdLock);
    m_held = false;
    m_released.wakeAll();
}

void FakeAccessibleElements::waitWhileHeld()
{
    QMutexLocker locked(&m_holdLock);
    ++m_waiting;
    // Bounded, so that a caller that waits for the answer on its own thread fails instead of hanging.
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    // The loop rechecks the flag after each wake-up. When the 20 seconds run out the lookup goes
    // on and answers, though the hold still stands.
    while (m_held && !deadline.hasExpired()) {
        m_released.wait(&m_holdLock, deadline);
    }
    --m_waiting;
}

std::optional<AccessibleElement> FakeAccessibleElements::elementAt(qint64 pid, QPoint pixel, double timeout)
{
    waitWhileHeld();
    ++m_lookups;
    ++m_calls;
    m_lastTimeout = timeout;
    const auto tree = m_trees.constFind(pid);
    if (tree == m_trees.cend()) {
        return std::nullopt;
    }
    // The innermost: the holding node with the most ancestors.
    const Node* best = nullptr;
    int bestDepth = -1;
    for (const Node& node : *tree) {
        if (!node.extents || !node.extents->contains(pixel)) {
            continue;
        }
        int depth = 0;
        // Counts the steps up to the top: a top node gets 0, its child 1, a grandchild 2. The
        // limit of 64 ends the walk if parents form a loop, and a parent path that is not in the
        // list ends it as well.
        for (QString up = node.parent; !up.isEmpty() && depth < 64; ++depth) {
            const auto it = std::find_if(tree->cbegin(), tree->cend(), [&](const Node& n) { return n.path == up; });
            up = it == tree->cend() ? QString() : it->parent;
        }
        // Strictly greater, so among equally deep nodes the one listed first wins.
        if (depth > bestDepth) {
            best = &node;
            bestDepth = depth;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return AccessibleElement{QString::number(pid), best->path};
}

// Counts one call for each query, found or not. The pointer leads into the stored list, so it must
// not be kept across a setTree for that process.
const FakeAccessibleElements::Node* FakeAccessibleElements::find(const AccessibleElement& element)
{
    ++m_calls;
    const auto tree = m_trees.constFind(element.service.toLongLong());
    if (tree == m_trees.cend()) {
        return nullptr;
    }
    const auto it = std::find_if(tree->cbegin(), tree->cend(), [&](const Node& n) { return n.path == element.path; });
    return it == tree->cend() ? nullptr : &*it;
}

std::optional<QRect> FakeAccessibleElements::extents(const AccessibleElement& element, double timeout)
{
    m_lastTimeout = timeout;
    const Node* node = find(element);
    return node ? node->extents : std::nullopt;
}

std::optional<AccessibleRole> FakeAccessibleElements::role(const AccessibleElement& element, double timeout)
{
    m_lastTimeout = timeout;
    const Node* node = find(element);
    return node ? node->role : std::nullopt;
}

std::optional<AccessibleElement> FakeAccessibleElements::parent(const AccessibleElement& element, double timeout)
{
    m_lastTimeout = timeout;
    const Node* node = find(element);
    if (!node || node->parent.isEmpty()) {
        return std::nullopt;
    }
    return AccessibleElement{element.service, node->parent};
}

} // namespace vq::platform
