#pragma once

#include "comparison/ComparisonController.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>

#include <optional>

namespace vq::shelf {
class FilmShelfController;
} // namespace vq::shelf

namespace vq::app {

class CaptureEntry;
class EditorWiring;
class StatusMenu;

// The comparison window's place in the shell: at most one, opened for two to four shelf items
// (their images loaded off the main thread) or for images the shell already holds. Opening it
// closes the editor at once, and opening the editor closes it. A compared item's edits replace
// its image on the shelf and its saving goes through the shelf's store. Main thread.
class ComparisonWiring final : public QObject {
    Q_OBJECT
public:
    ComparisonWiring(CaptureEntry& captures, EditorWiring& editors, StatusMenu& menu);
    ~ComparisonWiring() override;

    // The shelf's compare: reads the items' images on a pool thread and opens the window out of
    // their cards. With every card's thumbnail at hand the window opens at once on them and
    // takes the images when they are read; else it opens once they are read. A newer request,
    // or a window opened meanwhile, drops an older load.
    void openRecords(const QList<QUuid>& ids, shelf::FilmShelfController* shelf);
    // Opens at once over images (two to four); ids, when given, bind the panes to those items.
    comparison::ComparisonController* open(const QList<QImage>& images, std::optional<QRectF> source,
                                           const QList<QUuid>& ids = {}, shelf::FilmShelfController* shelf = nullptr);
    // Closes the open window without motion (the editor or another comparison opens).
    void closeImmediately();
    comparison::ComparisonController* current() const { return m_controller.data(); }
    // After a display change.
    void keepOnScreen();

    // Logged when the images of a shelf compare are read (the benchmark times from the request).
    static constexpr const char* kLoadedLog = "comparison images loaded";

private:
    comparison::ComparisonController* install(comparison::ComparisonController* opened);
    // Opens on the cards' thumbnails when each one is cached and shows the whole image.
    bool openReduced(const QList<QUuid>& ids, shelf::FilmShelfController* shelf);
    void bind(const QList<QUuid>& ids, shelf::FilmShelfController* shelf);
    void closeMenu();

    CaptureEntry& m_captures;
    EditorWiring& m_editors;
    StatusMenu& m_menu;
    QPointer<comparison::ComparisonController> m_controller;
    quint64 m_generation = 0;
};

} // namespace vq::app
