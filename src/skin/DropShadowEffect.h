#pragma once

#include <QGraphicsDropShadowEffect>

namespace vq::skin {

// The drop shadow of a view that may also fade. Qt allows one graphics effect per widget, so a
// fade cannot add its own opacity effect beside the shadow without deleting it; this shadow
// carries the view's opacity itself and draws the view and its shadow at that opacity.
class DropShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit DropShadowEffect(QObject* parent = nullptr);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    void draw(QPainter* painter) override;

private:
    double m_opacity = 1.0;
};

} // namespace vq::skin
