#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vq::island {

class IslandHover;

// Ends a pinned expansion on the program's own clicks outside the panel and on Esc: sees every
// press and key on its way through the application and lets it go on unchanged.
class TapOutsideFilter final : public QObject {
public:
    TapOutsideFilter(IslandHover& hover, QWidget& panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IslandHover& m_hover;
    QPointer<QWidget> m_panel;
};

} // namespace vq::island
