#pragma once

#include <QObject>

#include <functional>

namespace vq::island {

// Told by the share popup opened from the island that the user chose (or dismissed it), from any
// thread; runs onDone on the main thread, whatever the choice.
class IslandShareDelegate final : public QObject {
    Q_OBJECT
public:
    IslandShareDelegate() = default;

    std::function<void()> onDone;

    void choiceMade();
};

} // namespace vq::island
