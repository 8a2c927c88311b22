#pragma once

#include "shelf/views/EffectsEngine.h"

#include <QList>

namespace vq::shelf {

class FilmShelfView;

// Plays the shelf's effects engine on the view: reads the view's state into the engine's inputs,
// runs frames on the clock only while something moves and puts each frame's values on the round
// buttons, the effects layer and the cards. Owns the engine and its frame task. Main thread.
class ShelfViewEffects {
public:
    explicit ShelfViewEffects(FilmShelfView& view) : m_view(view) {}
    ~ShelfViewEffects();
    ShelfViewEffects(const ShelfViewEffects&) = delete;
    ShelfViewEffects& operator=(const ShelfViewEffects&) = delete;

    void start();
    void step(double now);
    void stop();
    bool isActive() const;
    bool isRunning() const { return m_task != 0; }
    // Every value as the engine has it now, without running a frame.
    void applyValues();
    // The paste button's landing flash after items were hung on the shelf.
    void playPlusLanding();
    ShelfEffectsEngine& engine() { return m_engine; }
    const ShelfEffectsEngine& engine() const { return m_engine; }

private:
    EffectsInputs inputs() const;
    void applyFrame(const EffectsFrame& frame, bool includePaste);
    void setCardJiggle(const QList<EffectsFrame::Jiggle>& jiggle);

    FilmShelfView& m_view;
    ShelfEffectsEngine m_engine;
    quint64 m_task = 0;
};

} // namespace vq::shelf
