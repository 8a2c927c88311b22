#pragma once

#include "platform/ScreenInfo.h"
#include "shelf/controller/FilmShelfController.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QUuid>

namespace vq::shelf {
class FilmShelfController;
} // namespace vq::shelf

namespace vq::app {

class AirDropWiring;
class CaptureEntry;
class ComparisonWiring;
class EditorWiring;
class RecordingControls;
class ShelfSwitches;
class ShellPeers;
class StatusMenu;

// The shelf's place in the shell: opened at launch (the program runs on without it), its
// requests routed to the shell's flows, and the menu's recent item.
class ShelfWiring final : public QObject {
public:
    ShelfWiring(AirDropWiring& airDrop, CaptureEntry& captures, ComparisonWiring& comparisons, EditorWiring& editors,
                StatusMenu& menu, ShellPeers& peers, RecordingControls& recording, ShelfSwitches& shelfSwitches)
        : m_airDrop(airDrop), m_captures(captures), m_comparisons(comparisons), m_editors(editors), m_menu(menu),
          m_peers(peers), m_recording(recording), m_shelfSwitches(shelfSwitches)
    {
    }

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

    AirDropWiring& m_airDrop;
    CaptureEntry& m_captures;
    ComparisonWiring& m_comparisons;
    EditorWiring& m_editors;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    RecordingControls& m_recording;
    ShelfSwitches& m_shelfSwitches;
};

} // namespace vq::app
