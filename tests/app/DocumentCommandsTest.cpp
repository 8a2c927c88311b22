// Ctrl+Z, Ctrl+C, Ctrl+S and the like sent to the window they mean: the routing order as a
// table, then the shell's keys reaching the editor and the shelf on fakes.
#include "app/DocumentCommands.h"
#include "app/DocumentRouting.h"
#include "app/EditorWiring.h"
#include "app/PirkApp.h"
#include "app/ShellPeers.h"
#include "editor/window/Editor.h"
#include "skin/FloatingWindow.h"
#include "support/TempHome.h"

#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vq::app {
namespace {

using test::shell;

using C = DocumentCommand;
using T = DocumentTaker;

// One row of the routing table: the command sent, what is open at that moment, and who must take
// it. The name is only printed when the row fails.
struct RouteCase {
    const char* name;
    C command;
    DocumentCandidates at;
    T taker;
};

// Starts from a default DocumentCandidates and lets the lambda switch on what matters, so a flag
// it does not touch keeps its default and each state below lists only its differences.
DocumentCandidates with(std::function<void(DocumentCandidates&)> change)
{
    DocumentCandidates at;
    change(at);
    return at;
}

TEST(DocumentRouting, EachCommandTriesItsCandidatesInOrder)
{
    const auto editorAndComparison = with([](auto& a) { a.editorVisible = a.comparisonVisible = true; });
    const auto comparisonOnly = with([](auto& a) { a.comparisonVisible = true; });
    const auto textInEditor = with([](auto& a) { a.textViewFocused = a.editorVisible = true; });
    const auto busyEditor = with([](auto& a) { a.busy = a.editorVisible = true; });
    // The editor and the shelf are both there, so T::none for this state can only come from the
    // alert, not from a lack of takers.
    const auto modalEditor = with([](auto& a) { a.modal = a.editorVisible = a.shelfExists = true; });
    const auto undoableShelf = with([](auto& a) { a.shelfExists = a.shelfCanUndoDiscard = true; });
    // Used with two commands to show that the order depends on the command: undo goes to the
    // editor, paste passes the visible editor by and goes to the shelf.
    const auto shelfBehindEditor =
        with([](auto& a) { a.shelfExists = a.shelfCanUndoDiscard = a.editorVisible = true; });
    // The shelf exists but shelfCanUndoDiscard is left alone, so undo finds nobody even though a
    // shelf is there.
    const auto staleShelf = with([](auto& a) { a.shelfExists = true; });
    // Being busy holds back undo for the editor but not for a focused text field; compare
    // busyEditor, where undo gives T::none and copy still gives T::editor.
    const auto textWhileBusy = with([](auto& a) { a.textViewFocused = a.busy = true; });
    const RouteCase cases[] = {
        {"undo prefers the editor", C::undo, editorAndComparison, T::editor},
        {"undo in a text field undoes the typing", C::undo, textInEditor, T::textView},
        {"undo while a capture runs", C::undo, busyEditor, T::none},
        {"typing is undone while a capture runs", C::undo, textWhileBusy, T::textView},
        {"undo under an alert", C::undo, modalEditor, T::none},
        {"undo with the comparison only", C::undo, comparisonOnly, T::comparison},
        {"undo brings back discarded items", C::undo, undoableShelf, T::shelf},
        {"undo after the undo time", C::undo, staleShelf, T::none},
        {"undo: the editor before the shelf", C::undo, shelfBehindEditor, T::editor},
        {"redo never reaches the shelf", C::redo, undoableShelf, T::none},
        {"redo with the comparison only", C::redo, comparisonOnly, T::comparison},
        {"copy while a capture runs", C::copy, busyEditor, T::editor},
        {"copy in a text field", C::copy, textInEditor, T::textView},
        {"copy under an alert", C::copy, modalEditor, T::none},
        {"copy with nothing open", C::copy, staleShelf, T::none},
        {"save never goes to a text field", C::save, textInEditor, T::editor},
        {"save with the comparison only", C::save, comparisonOnly, T::comparison},
        {"save under an alert", C::save, modalEditor, T::none},
        {"save with no window", C::save, staleShelf, T::none},
        {"save as: the comparison has none", C::saveAs, comparisonOnly, T::none},
        {"save as in the editor", C::saveAs, editorAndComparison, T::editor},
        {"paste hangs on the shelf", C::paste, shelfBehindEditor, T::shelf},
        {"paste into a text field", C::paste, textInEditor, T::textView},
        {"paste without a shelf", C::paste, comparisonOnly, T::none},
    };
    for (const RouteCase& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, so one run shows
        // every route that changed.
        EXPECT_EQ(routeDocumentCommand(c.command, c.at), c.taker) << c.name;
    }
}

TEST(DocumentRouting, KeysNameTheirCommands)
{
    // Builds the key press directly and asks for its command without a shell or a window;
    // std::nullopt means the key is no document command.
    const auto key = [](int k, Qt::KeyboardModifiers m) {
        return DocumentCommands::commandForKey(QKeyEvent(QEvent::KeyPress, k, m));
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ControlModifier | Qt::ShiftModifier;
    EXPECT_EQ(key(Qt::Key_Z, ctrl), C::undo);
    EXPECT_EQ(key(Qt::Key_Z, shift), C::redo);
    EXPECT_EQ(key(Qt::Key_S, ctrl), C::save);
    EXPECT_EQ(key(Qt::Key_S, shift), C::saveAs);
    EXPECT_EQ(key(Qt::Key_C, ctrl), C::copy);
    EXPECT_EQ(key(Qt::Key_V, ctrl), C::paste);
    // Shift is not ignored: it turns Z into redo and S into save as, but with V it names no
    // command. An added Alt likewise stops Ctrl+Z from matching.
    EXPECT_EQ(key(Qt::Key_V, shift), std::nullopt);
    EXPECT_EQ(key(Qt::Key_Z, Qt::AltModifier | Qt::ControlModifier), std::nullopt);
    EXPECT_EQ(key(Qt::Key_C, Qt::NoModifier), std::nullopt);
}

// A shelf that records only pastes and undos, the two calls these tests count. The other methods
// do nothing or return fixed values, and the callbacks given to importFiles and hangRecording are
// never called.
class CountingShelf final : public ShelfPort {
public:
    // Returned by canUndoDiscard; a test must set it before Ctrl+Z can be routed to the shelf.
    bool undoable = false;
    int pastes = 0;
    int undos = 0;
    bool isShelfEnabled() const override { return true; }
    bool isBreezeEnabled() const override { return false; }
    void setBreezeEnabled(bool) override {}
    void applyDarkTheme(bool) override {}
    void setPaused(bool) override {}
    void schedulePointerTick(double) override {}
    bool isRevealed() const override { return false; }
    void reveal(double) override {}
    void showStatus(const QString&, double) override {}
    int recordCount() const override { return 0; }
    void importFiles(const QStringList&, qsizetype, std::function<void(const QString&)>) override {}
    void paste() override { ++pastes; }
    void restoreDefaults(bool) override {}
    void flushPendingWrites() override {}
    void purgeDiscarded() override {}
    void hangRecording(const QString&, std::function<void(const std::optional<QString>&)>) override {}
    QString saveItem(const QUuid&) override { return {}; }
    void undoDiscard() override { ++undos; }
    bool canUndoDiscard() const override { return undoable; }
};

class DocumentCommandsTest : public ::testing::Test, protected test::ShellFakes {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<CountingShelf>();
        // The raw pointer is taken before the move, because ownership then passes to the shell's
        // peers and the test only reads the counters through it.
        shelf = owned.get();
        shell(app).peers().setShelf(std::move(owned));
        // A filter on the application sees events before their target does, which is how a key
        // sent to an unrelated window reaches the document commands.
        qApp->installEventFilter(&shell(app).documents());
        other.resize(200, 100);
        other.show();
    }
    void TearDown() override
    {
        if (editor::Editor* open = shell(app).editors().current()) {
            open->prepareToClose();
        }
        // The pool is drained first, so that whatever its jobs queued for this thread is delivered
        // while the fixture's members still exist.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // A QKeyEvent starts out accepted; clearing that makes the result true only if something
        // took the key. sendEvent delivers at once, so counters can be checked right after the
        // call.
        event.setAccepted(false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    // Declared before the app, so it is built earlier and destroyed after it.
    vq::test::TempHome tempHome;
    PirkApp app;
    CountingShelf* shelf = nullptr;
    QWidget other; // another of the program's windows (the status menu, a settings window)
};

TEST_F(DocumentCommandsTest, KeysInAnotherWindowReachTheOpenEditorThenTheShelf)
{
    editor::EditorOpenOptions options;
    options.image = QImage(120, 80, QImage::Format_ARGB32_Premultiplied);
    options.image.fill(Qt::red);
    editor::Editor* editor = shell(app).editors().open(options);
    ASSERT_TRUE(editor && editor->window()->isVisible());

    const quint64 before = clipboard->changeCount();
    press(&other, Qt::Key_C);
    EXPECT_GT(clipboard->changeCount(), before) << "Ctrl+C copies the editor's image";
    // With an undo on offer from the shelf, the count of 0 proves the editor's precedence and not
    // merely an empty shelf.
    shelf->undoable = true;
    press(&other, Qt::Key_Z);
    EXPECT_EQ(shelf->undos, 0) << "the editor is preferred to the shelf";

    editor->prepareToClose();
    QCoreApplication::processEvents();
    // A new baseline, since the copy above already raised the count.
    const quint64 closed = clipboard->changeCount();
    press(&other, Qt::Key_S);
    press(&other, Qt::Key_C);
    EXPECT_EQ(clipboard->changeCount(), closed) << "no window: the command is dropped";
    // The same key as before, with undoable still true: now that the editor is closed, it falls
    // through to the shelf and the count goes from 0 to 1.
    press(&other, Qt::Key_Z);
    EXPECT_EQ(shelf->undos, 1);
    press(&other, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shelf->undos, 1) << "redo never reaches the shelf";
    press(&other, Qt::Key_V);
    EXPECT_EQ(shelf->pastes, 1);
}

TEST_F(DocumentCommandsTest, ATextFieldKeepsItsEditingKeys)
{
    QLineEdit field;
    field.setText(QStringLiteral("typed"));
    field.show();
    field.activateWindow();
    field.setFocus();
    QApplication::setActiveWindow(&field);
    // The test depends on the field really holding the focus; without it, Ctrl+V would be routed
    // to the shelf, so it stops here if the focus was not given.
    ASSERT_EQ(QApplication::focusWidget(), &field);
    field.selectAll();
    press(&field, Qt::Key_V);
    EXPECT_EQ(shelf->pastes, 0);
    // Makes the shelf a willing taker, so the 0 below is due to the focused field.
    shelf->undoable = true;
    press(&field, Qt::Key_Z);
    EXPECT_EQ(shelf->undos, 0);
}

} // namespace
} // namespace vq::app
