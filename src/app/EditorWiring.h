#pragma once

#include "app/EditorSessionCache.h"
#include "capture/DeliveryTargets.h"
#include "editor/window/Editor.h"
#include "shelf/controller/ShelfOpening.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace vq::shelf {
class FilmShelfController;
} // namespace vq::shelf

namespace vq::app {

class CaptureEntry;
class ComparisonWiring;
class ShellPeers;
class StatusMenu;

// The editor's place in the shell: the one open editor window, opened for a shelf item, for a
// capture the shelf did not take, or for any image the shell hands it; a new one replaces the
// old at once. Main thread.
class EditorWiring final : public QObject, public capture::CaptureEditorHost {
    Q_OBJECT
public:
    EditorWiring(CaptureEntry& captures, ComparisonWiring& comparisons, StatusMenu& menu, ShellPeers& peers);
    ~EditorWiring() override;

    // How long the shelf shows while an editor closes onto its card.
    static constexpr double kRetractReveal = 2.5;
    using Retract = std::function<std::optional<QRectF>()>;

    // The one entry every opener calls: closes the open editor at once, opens a new one. retract
    // names the rectangle it closes into (a shelf card), when it has one.
    editor::Editor* open(editor::EditorOpenOptions options, Retract retract = {});
    // A shelf item: its double click (edit false) and "编辑" row (edit true), opened from the
    // card's rectangle and closed back onto it. An image still in its file is decoded on the
    // thread pool: the window opens at once on the card's picture when there is one (else once
    // the image is there), and a file that does not decode closes it and tells the shelf. The
    // same opening again while that window waits brings it forward instead of starting over.
    void openRecord(const QUuid& id, const shelf::ShelfOpening& opening, bool edit, std::optional<QRectF> card,
                    Retract retract, shelf::FilmShelfController* shelf = nullptr);
    // Ties the open editor to a shelf item: its edits replace the item's image, saving goes
    // through the shelf's store, and its editing layers are remembered for the next opening.
    void bindToFilm(const QUuid& id, shelf::FilmShelfController* shelf);
    EditorSessionCache& sessions() { return m_sessions; }
    editor::Editor* current() const { return m_editor.data(); }

    // CaptureEditorHost.
    bool hasOpenEditor() const override;
    void closeEditor() override;
    void openEditor(const capture::EditorOpenRequest& request) override;

    // A capture hides the open editor; a capture that ends without a delivery shows it again.
    bool editorWindowVisible() const;
    void orderOutForCapture();
    void restoreAfterCapture();
    // After a display change.
    void keepOnScreen();

private:
    // The editing layers kept for a shelf item at its current revision.
    std::optional<editor::EditorSession> sessionFor(const QUuid& id, shelf::FilmShelfController& shelf);

    CaptureEntry& m_captures;
    ComparisonWiring& m_comparisons;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    QPointer<editor::Editor> m_editor;
    bool m_hiddenForCapture = false;
    // Counts the windows opened: a decode that ends after another opening is dropped.
    quint64 m_openings = 0;
    // The shelf item and kind of opening (edit) the open window waits to decode.
    QUuid m_waitingRecord;
    bool m_waitingEdit = false;
    EditorSessionCache m_sessions;
};

} // namespace vq::app
