#pragma once

#include "platform/SyntheticScroll.h"

#include <QList>

#include <functional>
#include <optional>

namespace vq::platform {

// Records every wheel request; onScroll lets a test move its page.
class FakeSyntheticScroll final : public SyntheticScroll {
public:
    struct Wheel {
        std::optional<QPointF> location; // none: at the pointer
        double points = 0;
    };

    bool canScroll() const override { return scrollable; }
    void scrollAtPointer(double points) override { record({std::nullopt, points}); }
    void scrollAt(QPointF location, double points) override { record({location, points}); }
    bool activateWindowAt(QPointF location) override
    {
        activations.append(location);
        return true;
    }

    bool scrollable = true; // false: a server without XTest
    QList<Wheel> wheels;
    QList<QPointF> activations;
    std::function<void(const Wheel&)> onScroll;

private:
    void record(const Wheel& wheel)
    {
        wheels.append(wheel);
        if (onScroll) {
            onScroll(wheel);
        }
    }
};

} // namespace vq::platform
