#pragma once

#include "platform/ScreenInfo.h"

#include <QList>
#include <QRectF>

#include <functional>
#include <memory>

namespace vq::capture {

// One click-through panel of an effect, one level above the selection overlays.
class FlashPanel {
public:
    enum class Kind { flash, marquee };
    virtual ~FlashPanel() = default;
    virtual void show() = 0;
    // Fades the whole panel to alpha 0 over the duration.
    virtual void fadeOut(double duration) = 0;
    virtual void orderOut() = 0;
    // Readies what the first show would make (its window, its drawing), without showing.
    virtual void prepare() {}
};

// The capture flash and the full-screen marquee. Effects are shown only after the picture was
// taken. A newer effect takes the older one's panels off at once; the older effect's delayed
// steps carry its generation and do nothing once it changed. Timed on the clock service. Main thread.
class FlashPanelPool;

class CaptureFlash {
public:
    // frame in global y-up points; animated is false under reduced motion.
    using PanelFactory = std::function<std::unique_ptr<FlashPanel>(FlashPanel::Kind kind, const QRectF& frame,
                                                                   double scale, bool animated)>;

    static constexpr double kFadeDuration = 0.24;
    static constexpr double kMarqueeFadeDelay = 0.36;
    static constexpr double kReducedMarqueeFadeDelay = 0.16;

    CaptureFlash();
    ~CaptureFlash();

    void setPanelFactory(PanelFactory factory) { m_factory = std::move(factory); }

    void flashCaptureRects(const QList<QRectF>& rects);
    void flashCaptureScreens(const QList<platform::ScreenRef>& screens);
    void flashFullScreenMarquee(const platform::ScreenRef& screen);
    // Takes the effect on screen away at once, before a new picture is taken; its delayed steps
    // then do nothing. True when panels were showing.
    bool dismiss();
    // Readies a marquee panel for that screen ahead of the first capture; shows nothing.
    void prepareMarquee(const platform::ScreenRef& screen);
    // Destroys the kept panels no effect uses (their windows and backing stores); the next effect
    // makes its panel anew.
    void releaseIdlePanels();

    int flashGeneration() const { return m_generation; }
    qsizetype panelCount() const { return qsizetype(m_panels.size()); }

private:
    void clearPanels();
    void removeBatch(const QList<FlashPanel*>& batch);

    std::shared_ptr<FlashPanelPool> m_pool;
    PanelFactory m_factory;
    int m_generation = 0;
    std::vector<std::shared_ptr<FlashPanel>> m_panels;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // delayed steps check it
};

// The marquee ring's corner radius for a panel of that size.
double marqueeRingRadius(double width, double height);

} // namespace vq::capture
