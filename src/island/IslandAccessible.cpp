/*
 * Shows assistive technology the island's named controls as children of its view. The factory
 * answers for an IslandView with an interface that filters the model's current button layout by
 * accessible name and wraps the remaining ids on request. A wrapped control keeps just the view
 * and its id and looks its rectangle up again for each query, so validity, position and pressing
 * follow the state the view is in now.
 */
#include "island/IslandAccessible.h"

#include "foundation/Localized.h"
#include "island/IslandView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace vq::island {

namespace {

// One named control of the current button layout; gone (invalid) once the layout drops it.
class ControlAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ControlAccessible(IslandView* view, const IslandButtonID& id) : m_view(view), m_id(id) {}

    // Recomputed per call: a control turns invalid as soon as the layout has no entry for its id,
    // and valid again if the entry returns.
    bool isValid() const override { return rectInView().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? islandControlAccessibleName(m_id) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const auto r = rectInView();
        // The layout is in view coordinates while screen readers expect screen ones; a control
        // that is gone reports an empty rect.
        return r ? QRect(m_view->mapToGlobal(r->topLeft().toPoint()), r->size().toSize()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is a second base class, so its address can differ from this one and
        // has to come from a static_cast.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // The press can arrive after the layout has changed, so the control is looked up again;
        // the check also covers a destroyed view.
        if (name == pressAction() && isValid()) {
            m_view->activate(m_id);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const IslandButtonID& id() const { return m_id; }

private:
    std::optional<QRectF> rectInView() const
    {
        return m_view ? m_view->model().buttonRect(m_id, m_view->sizes()) : std::nullopt;
    }

    QPointer<IslandView> m_view;
    IslandButtonID m_id;
};

class ViewAccessible final : public QAccessibleWidget {
public:
    explicit ViewAccessible(IslandView* view) : QAccessibleWidget(view, QAccessible::Grouping) {}
    ~ViewAccessible() override
    {
        // Registered interfaces are owned by Qt's accessibility cache, so they are released
        // through it by id and not deleted directly.
        for (const QAccessible::Id id : std::as_const(m_children)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return int(namedControls().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<IslandButtonID> ids = namedControls();
        if (index < 0 || index >= ids.size()) {
            return nullptr;
        }
        const IslandButtonID& id = ids[index];
        const QString key = QStringLiteral("%1/%2").arg(int(id.kind)).arg(id.payload);
        if (const auto it = m_children.constFind(key); it != m_children.constEnd()) {
            // The stored id may outlive its interface in Qt's cache; a null lookup falls through
            // and registers a new one under the same key.
            if (QAccessibleInterface* kept = QAccessible::accessibleInterface(*it)) {
                return kept;
            }
        }
        auto* made = new ControlAccessible(view(), id);
        m_children.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* control = dynamic_cast<const ControlAccessible*>(child);
        // Compares button ids, not pointers, and gives -1 for a foreign interface or a control the
        // layout has dropped.
        return control ? int(namedControls().indexOf(control->id())) : -1;
    }

private:
    IslandView* view() const { return static_cast<IslandView*>(widget()); }
    QList<IslandButtonID> namedControls() const
    {
        QList<IslandButtonID> ids;
        for (const auto& [id, rect] : view()->model().buttonLayout(view()->sizes())) {
            if (!islandControlAccessibleName(id).isEmpty()) {
                ids.append(id);
            }
        }
        return ids;
    }

    // Keyed by kind and payload so that repeated calls hand out the same interface; mutable
    // because child() is const and fills it.
    mutable QHash<QString, QAccessible::Id> m_children;
};

} // namespace

QString islandControlAccessibleName(const IslandButtonID& id)
{
    if (id.kind == IslandButtonID::inspectorClearColor || id.kind == IslandButtonID::inspectorClearMeasurement) {
        return foundation::localized(QStringLiteral("关闭常驻数据"));
    }
    return {};
}

QAccessibleInterface* islandAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(IslandView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<IslandView*>(object)) {
            return new ViewAccessible(view);
        }
    }
    return nullptr;
}

} // namespace vq::island
