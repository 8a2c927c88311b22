#pragma once

#include <QObject>

namespace vq::shelf {

class ShelfHandle;

// The handle's secondary click: the shelf's menu hangs from the middle of the handle's lower
// edge. Nothing in the selection bar. Watches the handle's mouse events.
class HandlePointer : public QObject {
    Q_OBJECT
public:
    explicit HandlePointer(ShelfHandle* handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShelfHandle* m_handle;
};

} // namespace vq::shelf
