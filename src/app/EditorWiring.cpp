/*
 * Runs the single editor window and connects it to the shelf, the captures and the island.
 * Openings go through open, which closes the previous editor and raises m_openings; openRecord
 * compares that count when a background decode ends, to tell whether its result is still wanted.
 * Once the real image is in place, bindToFilm routes edits, saves and editing layers to the shelf
 * item. The capture calls hide the window and show it again, sharing m_hiddenForCapture with the
 * closing paths that reset it.
 */
#include "app/EditorWiring.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/ComparisonWiring.h"
#include "app/FilmBinding.h"
#include "app/StatusMenu.h"
#include "app/ShellPeers.h"
#include "editor/EditorDocument.h"
#include "editor/output/EditorOutput.h"
#include "foundation/PirkError.h"
#include "foundation/SaveImage.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/OffMain.h"
#include "foundation/Pasteboard.h"
#include "foundation/ScreenLookup.h"
#include "foundation/StandInImage.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/toolbar/KeyGlyphs.h"

#include <QCoreApplication>

namespace vq::app {

using shelf::FilmRecord;
using shelf::FilmStore;

EditorWiring::EditorWiring(CaptureEntry& captures, ComparisonWiring& comparisons, StatusMenu& menu, ShellPeers& peers)
    : m_captures(captures), m_comparisons(comparisons), m_menu(menu), m_peers(peers)
{
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this,
            &EditorWiring::keepOnScreen);
}

EditorWiring::~EditorWiring()
{
    // The editor is a child of this object, so QObject's destructor would otherwise delete it
    // after m_editor and the other members are gone.
    closeEditor();
}

editor::Editor* EditorWiring::open(editor::EditorOpenOptions options, Retract retract)
{
    closeEditor();
    m_comparisons.closeImmediately();
    // closeEditor has already raised the count once, so an opening moves it by two, say from 4 to
    // 6. Decodes test only for inequality, so the size of the step does not matter.
    ++m_openings;
    auto* opened = new editor::Editor(std::move(options), this);
    m_editor = opened;
    opened->setRetractTarget(std::move(retract));
    connect(opened, &editor::Editor::closed, this, [this, opened] {
        // closeEditor clears m_editor before the old editor shuts down, so a signal from a
        // replaced editor fails this test and cannot reset the state of its successor.
        if (m_editor == opened) {
            m_editor.clear();
            m_hiddenForCapture = false;
        }
        opened->deleteLater();
        // The clipboard's lazy copy is encoded now, off the main thread, so the full image it
        // holds is let go while nobody waits for a paste.
        foundation::prepareLazyPNGInBackground();
    });
    // What the inspection modes pick and measure shows in the island, on the editor's screen
    // (the editor sends both, so it is alive while they run).
    const auto editorScreen = [opened] {
        skin::FloatingWindow* window = opened->window();
        return window ? foundation::screenForWindow(window->windowHandle()) : platform::ScreenRef();
    };
    connect(opened, &editor::Editor::colorSampled, this, [this, editorScreen](const inspection::SampleColor& colour) {
        if (IslandPort* island = m_peers.island()) {
            island->showInspectorColor(colour, editorScreen());
        }
    });
    connect(opened, &editor::Editor::measurementCaptured, this,
            [this, editorScreen](double w, double h, double d, double scale) {
                if (IslandPort* island = m_peers.island()) {
                    island->showInspectorMeasurement(std::nullopt, editorScreen(), w, h, d, scale);
                }
            });
    return opened;
}

void EditorWiring::openRecord(const QUuid& id, const shelf::ShelfOpening& opening, bool edit,
                              std::optional<QRectF> card, Retract retract, shelf::FilmShelfController* shelf)
{
    if (m_captures.isBusy()) {
        qCInfo(lcApp) << "a capture runs; the item is not opened";
        return;
    }
    // An editor busy with anything but waiting for its image keeps its window, and the request is
    // dropped.
    if (m_editor && m_editor->busy() && !m_editor->waitingForImage()) {
        return;
    }
    // Both the item and the kind of opening must match: asking to edit an item whose preview still
    // waits starts over. The two waiting fields are not cleared after the decode, so they mean
    // something only together with waitingForImage.
    if (m_editor && m_editor->waitingForImage() && !m_editor->closing() && m_waitingRecord == id
        && m_waitingEdit == edit) {
        // A second double click while the image still decodes: the window on its way stays.
        qCInfo(lcApp) << "the shelf item is already opening; its window comes forward:" << id;
        m_editor->restoreFocus();
        return;
    }
    // The window comes up in place of the menu, and a menu on its way is not shown over it.
    m_menu.cancelPendingPresentation();
    m_menu.dismiss();
    qCInfo(lcApp) << "opening a shelf item in the editor:" << id;
    const QPointer<shelf::FilmShelfController> guardedShelf(shelf);
    // Opens the window on image, or on the reduced picture over a stand-in of the full size.
    const auto openOn = [this, id, edit, card, retract, guardedShelf](const QImage& image, const QImage& reduced) {
        editor::EditorOpenOptions options;
        options.image = image;
        options.reduced = reduced;
        options.motionSource = card;
        if (edit) {
            options.hint = foundation::localized(QStringLiteral("在图上拖动即可标注"));
            options.hintTone = 1;
        } else {
            options.hint =
                skin::withLinuxKeyNames(foundation::localized(QStringLiteral("双击预览 · ⌘C 复制 · Esc 关闭")));
            options.hintTone = 0;
        }
        // With a reduced picture the layers are held back; the decode handler passes them along
        // with the full image instead.
        if (guardedShelf && reduced.isNull()) {
            options.session = sessionFor(id, *guardedShelf);
        }
        return open(std::move(options), retract);
    };
    // Binding and annotate mode wait for the image itself.
    const auto ready = [this, id, edit, guardedShelf](editor::Editor* editor) {
        // Binding comes before annotate mode, so the image and revision recorded as the opening
        // state are taken before that action runs.
        if (guardedShelf) {
            bindToFilm(id, guardedShelf.data());
        }
        if (edit) {
            editor->performToolbarAction(QStringLiteral("annot"));
        }
    };
    if (opening.decoded()) {
        ready(openOn(opening.image, {}));
        return;
    }
    QPointer<editor::Editor> waiting;
    if (!opening.reduced.isNull()) {
        waiting = openOn(foundation::standInImage(opening.size), opening.reduced);
        m_waitingRecord = id;
        m_waitingEdit = edit;
    }
    // Read after openOn, which raises the count itself; a value taken earlier would make the
    // waiting window's own decode look outdated.
    const quint64 opened = m_openings;
    // A deleted window leaves waiting null, just as if there had never been one. This flag keeps
    // the two apart; without it, closing the window during the decode would bring up a new one.
    const bool waited = !waiting.isNull();
    // The worker only decodes; the result comes back on the main thread while this object lives.
    foundation::runOffMain(
        this, [path = opening.path] { return shelf::readPosterImage(path); },
        [this, guardedShelf, id, opened, waited, waiting, openOn, ready](const QImage& image) {
            if (opened != m_openings) {
                return; // another window opened meanwhile
            }
            // A window that closes by itself only clears m_editor through the closed handler and
            // leaves m_openings alone, so the count above does not catch this case.
            if (waited && (!waiting || m_editor != waiting)) {
                return; // the window that waited was closed (and maybe already gone)
            }
            if (image.isNull()) {
                qCWarning(lcApp) << "the shelf item's image did not decode; the editor closes";
                // Without a waiting window, the editor that was open before the request may still
                // be there, and a failed decode must leave it alone.
                if (waiting) {
                    closeEditor();
                }
                if (guardedShelf) {
                    guardedShelf->openedImageUnreadable(id);
                }
                return;
            }
            if (waiting) {
                // The session is looked up now, against the record's revision at this moment,
                // rather than carried over from the start of the decode.
                const std::optional<editor::EditorSession> session =
                    guardedShelf ? sessionFor(id, *guardedShelf) : std::nullopt;
                waiting->imageDecoded(image, session);
                ready(waiting.data());
            } else {
                ready(openOn(image, {}));
            }
        });
}

std::optional<editor::EditorSession> EditorWiring::sessionFor(const QUuid& id, shelf::FilmShelfController& shelf)
{
    const FilmRecord* record = shelf.store().record(id);
    return record ? m_sessions.sessionFor(id, record->revision) : std::nullopt;
}

namespace {

// Newest first, as the store keeps them.
QList<QUuid> recordIds(const FilmStore& store)
{
    QList<QUuid> ids;
    for (const FilmRecord& record : store.records()) {
        ids.append(record.id);
    }
    return ids;
}

qint64 revisionOf(const FilmStore& store, const QUuid& id)
{
    // A missing record and one without a revision both give 0, the same default that sessionFor in
    // the cache uses.
    const FilmRecord* record = store.record(id);
    return record ? record->revision.value_or(0) : 0;
}

} // namespace

void EditorWiring::bindToFilm(const QUuid& id, shelf::FilmShelfController* shelfController)
{
    editor::Editor* bound = m_editor.data();
    if (!bound || !bound->document() || !bound->output()) {
        return;
    }
    // One shared context: the closures hold the shell's parts weakly through it.
    struct Context {
        // All closures share this one object, so the image and revision noted by a save are seen
        // by the next imageChanged. The pointers are weak because the editor's output keeps
        // handlers that hold the context; owning pointers would tie their lifetimes together.
        QPointer<EditorWiring> wiring;
        QPointer<shelf::FilmShelfController> shelf;
        QPointer<editor::Editor> editor;
        FilmBinding binding;
    };
    auto context = std::make_shared<Context>();
    context->wiring = this;
    context->shelf = shelfController;
    context->editor = bound;
    context->binding.id = id;
    context->binding.displayedAtOpen = bound->document()->displayed();
    context->binding.original = bound->document()->original();
    context->binding.revisionAtOpen = shelfController ? revisionOf(shelfController->store(), id) : 0;

    // A new binding replaces the previous one.
    disconnect(bound, &editor::Editor::imageChanged, this, nullptr);
    // Only these two signals are cut; the closed, colour and measurement connections made in open
    // must survive a new binding.
    disconnect(bound, &editor::Editor::sessionChanged, this, nullptr);
    connect(bound, &editor::Editor::imageChanged, this, [context](const QImage& image) {
        shelf::FilmShelfController* shelf = context->shelf.data();
        const FilmBinding& binding = context->binding;
        if (!shelf || !shelf->store().record(binding.id)) {
            return;
        }
        // If the item opened at revision 3, an edit passes no revision and the store assigns one,
        // while undoing back to the opened image passes 3 again.
        shelf->replaceImage(binding.id, image, binding.revisionFor(image));
    });
    connect(bound, &editor::Editor::sessionChanged, this, [context](const editor::EditorSession& session) {
        if (context->wiring && context->shelf) {
            const FilmStore& store = context->shelf->store();
            const QUuid& item = context->binding.id;
            // The revision comes from the store at the time of the signal, not from the binding,
            // so a later opening finds the layers as long as the record keeps that revision.
            context->wiring->m_sessions.remember(item, session, revisionOf(store, item), recordIds(store));
        }
    });
    editor::EditorOutput* output = bound->output();
    output->setSaveHandler([context]() -> QUrl {
        editor::Editor* editor = context->editor.data();
        if (!editor || !editor->document()) {
            throw foundation::PirkError(foundation::localized(QStringLiteral("预览已关闭")));
        }
        const QImage shown = editor->document()->displayed();
        shelf::FilmShelfController* shelf = context->shelf.data();
        FilmBinding& binding = context->binding;
        if (shelf && shelf->store().record(binding.id)) {
            // The binding changes only after this returns, so a save that throws leaves the
            // earlier saved image and revision paired. The revision is read after the save, to
            // describe the record as it then stands.
            const QString saved = shelf->saveToDefaultFolder(binding.id);
            binding.savedImage = shown;
            binding.savedRevision = revisionOf(shelf->store(), binding.id);
            return QUrl::fromLocalFile(saved);
        }
        // Reached when the shelf is gone or the item was removed while its editor stayed open; the
        // displayed image is then written directly.
        return foundation::saveImageAsPNG(shown, QStringLiteral("Shot"));
    });
    output->setSavedAsHandler([context](const QUrl& url) {
        shelf::FilmShelfController* shelf = context->shelf.data();
        if (!shelf) {
            return;
        }
        FilmBinding& binding = context->binding;
        shelf->store().markSaved(binding.id, url.toLocalFile());
        shelf->reloadCards();
        editor::Editor* editor = context->editor.data();
        // The displayed image and the revision are noted together, and only while the record
        // exists; otherwise revisionOf would give 0 for a missing item.
        if (editor && editor->document() && shelf->store().record(binding.id)) {
            binding.savedImage = editor->document()->displayed();
            binding.savedRevision = revisionOf(shelf->store(), binding.id);
        }
    });
}

bool EditorWiring::hasOpenEditor() const
{
    return !m_editor.isNull();
}

void EditorWiring::closeEditor()
{
    // A decode still running for an opening is dropped with it.
    ++m_openings;
    if (m_editor) {
        const QPointer<editor::Editor> old = m_editor;
        // Cleared first, so anything that runs during prepareToClose already finds no open editor.
        // The local pointer is tested again afterwards because that call may end with the editor
        // deleted.
        m_editor.clear();
        old->prepareToClose();
        if (old) {
            old->deleteLater();
        }
    }
    m_hiddenForCapture = false;
}

void EditorWiring::openEditor(const capture::EditorOpenRequest& request)
{
    editor::EditorOpenOptions options;
    options.image = request.image;
    options.hint = request.statusText;
    options.anchor = request.anchor;
    options.copyOnOpen = request.copiesToPasteboard;
    options.hintTone = request.badgeTone;
    open(std::move(options));
}

bool EditorWiring::editorWindowVisible() const
{
    return m_editor && m_editor->window() && m_editor->window()->isVisible();
}

void EditorWiring::orderOutForCapture()
{
    if (editorWindowVisible()) {
        m_editor->window()->hide();
        // Set only when this call hid the window, so one that was already hidden is not brought up
        // after the capture.
        m_hiddenForCapture = true;
    }
}

void EditorWiring::restoreAfterCapture()
{
    if (m_hiddenForCapture && m_editor && m_editor->window() && !m_editor->closing()) {
        m_editor->window()->show();
    }
    // Reset even when nothing was shown, so the flag of one capture cannot affect the next.
    m_hiddenForCapture = false;
}

void EditorWiring::keepOnScreen()
{
    if (m_editor) {
        m_editor->keepWindowOnScreen();
    }
}

} // namespace vq::app
