#pragma once

#include "platform/ScreenInfo.h"
#include "shelf/controller/FilmShelfController.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>

namespace vq {

class PirkApp;
namespace shelf {
class FilmShelfController;
}

// The shelf's place in the shell: opened at launch (the program runs on without it), its
// requests routed to the shell's flows, and the menu's recent item.
class ShelfWiring final {
public:
    explicit ShelfWiring(PirkApp& app) : m_app(app) {}

    // Opens the shelf and plugs it into the shell; false (after telling the user) when its
    // store could not be opened.
    bool createShelf();

    // The drag-to-top hint on the island, held back while a capture is busy or a recording exists.
    void islandBeckon(bool active, const platform::ScreenRef& screen);
    // Whether the island holds back the shelf's top-edge reveal; location global, y-up.
    bool shouldSuppressTopReveal(const QPointF& location) const;
    // The menu header's recent item: opens it for editing, or says the menu is out of date.
    void openRecentFromMenu(const QUuid& id, const QRectF& anchor);
    // A stitch just hung on the shelf opens in the editor's stitch mode; cancelling it takes
    // the new film off the shelf and gives the clipboard back.
    // A preview opened on a stitch's stand-in then takes the composition, or closes when it failed.
    void openStitchPreview(const shelf::FilmShelfController::StitchPreview& preview, shelf::FilmShelfController& shelf);
    void stitchComposed(const shelf::FilmShelfController::StitchPreview& preview, shelf::FilmShelfController& shelf);
    void stitchFailed();

private:
    void wire(shelf::FilmShelfController& controller);

    PirkApp& m_app;
};

} // namespace vq
