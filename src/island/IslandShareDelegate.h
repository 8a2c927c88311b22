#pragma once

#include <QObject>

namespace vq::island {

// Told by the share popup opened from the island that the user chose (or dismissed it), from any
// thread; reports choiceReported on the main thread, whatever the choice.
class IslandShareDelegate final : public QObject {
    Q_OBJECT
public:
    IslandShareDelegate() = default;

    void choiceMade();

Q_SIGNALS:
    void choiceReported();
};

} // namespace vq::island
