#pragma once

#include "comparison/model/ZoomablePane.h"

#include <QList>
#include <QObject>

#include <optional>

namespace vq::comparison {

// The comparison's zoom: with sync on, every pane shares one magnification, and a pan or a
// wheel step in one pane moves the others alike (a wheel step zooms each about the same place
// of its image, a pan moves each by the same distance), so panes that show the same detail keep
// showing it; the zoom buttons and keys zoom each about the middle of what it shows. With sync
// off each operation acts on the active pane, and a fit fits every pane on its own. Remembers whether the panes
// show the common fit, so a resize can fit them again. Main thread.
class SynchronisedZoom final : public QObject {
    Q_OBJECT
public:
    explicit SynchronisedZoom(QList<ZoomablePane*> panes, QObject* parent = nullptr)
        : QObject(parent), m_panes(std::move(panes))
    {
    }

    bool sync() const { return m_sync; }
    bool syncFitted() const { return m_syncFitted; }
    // True while the zoom itself changes magnifications: a pane's own report is ignored then.
    bool linking() const { return m_linking; }
    int activeIndex() const { return m_active; }
    void setActiveIndex(int index) { m_active = index; }

    // The zoom buttons and keys: 1.25 in, 0.8 out.
    void zoomBy(double factor);
    // With sync on, every pane takes the smallest of the panes' own fits, centred.
    void fitPanes();
    void zoomToActualPixels();
    // The checkbox: turned on, every pane takes the active pane's magnification.
    void setSync(bool on);
    // A pane zoomed itself (wheel, pinch): it becomes active (activationRequested) and, with sync
    // on, the others follow. Ignored while linking.
    // anchor is the image point the pane zoomed about (the pointer's), when there was one: the
    // other panes zoom about the same place of their images.
    void paneZoomed(int index, std::optional<QPointF> anchor = std::nullopt);
    // The user dragged a pane's image by (dx, dy) view points: with sync on the others follow.
    void panePanned(int index, double dx, double dy);
    // After a layout pass: a synchronised fit follows every resize.
    void afterLayout();

Q_SIGNALS:
    // The pane that zoomed itself asks to be the active one.
    void activationRequested(int index);
    // Every operation ends here, still linking: realign the panes and show the active zoom.
    void changed();

private:
    ZoomablePane* active() const;
    void finish();

    QList<ZoomablePane*> m_panes;
    bool m_sync = true;
    bool m_syncFitted = true;
    bool m_linking = false;
    int m_active = 0;
};

} // namespace vq::comparison
