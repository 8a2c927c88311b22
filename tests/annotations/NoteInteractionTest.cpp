// The note interaction as a state machine: a fake canvas host, synthetic keys, input-method
// events and pointer calls in image pixels.
#include "AnnotationsTestSupport.h"

#include "annotations/NoteCanvasHost.h"
#include "annotations/NoteInput.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NotePresets.h"
#include "annotations/NotePreview.h"
#include "annotations/NoteSettings.h"
#include "annotations/NoteStore.h"
#include "platform/FakeClipboard.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

using namespace vq;
using namespace vq::annotations;
using namespace vq::test;
using Mode = NoteInteraction::Mode;

namespace {

// Stands in for the canvas a note interaction works on. Tests change its public fields between
// calls, and the interaction sees the new values at its next query. View and image share their
// origin and differ only by the scale.
class FakeCanvas : public NoteCanvasHost {
public:
    QSizeF size{800, 600};
    double scale = 1; // window points per image pixel
    // Empty means that there is no pointer position to report.
    std::optional<QPointF> pointer;
    bool noteTool = true;
    // Counts the requests to refresh the cursor instead of acting on them.
    int cursorInvalidations = 0;

    QSizeF imageSize() const override { return size; }
    QTransform imageToView() const override { return QTransform::fromScale(scale, scale); }
    double viewScale() const override { return scale; }
    QRectF visibleImageRect() const override { return QRectF(QPointF(0, 0), size); }
    std::optional<QPointF> pointerImagePoint() const override { return pointer; }
    QColor ink() const override { return QColor(232, 54, 44); }
    bool noteToolActive() const override { return noteTool; }
    void updateHoverTracking() override {}
    void invalidateCursor() override { ++cursorInvalidations; }
    void focusInput(QWidget* input) override { input->setFocus(); }
    void focusCanvas() override {}
};

// The notes kept, what was deleted, and whether changes are refused.
class FakeStore : public NoteStore {
public:
    // Order matters: the last note is the topmost one when a press is looked up.
    QList<NoteAnnotation> stored;
    QList<QUuid> deleted;
    bool refuse = false;

    QList<NoteAnnotation> notes() const override { return stored; }
    // Replaces a note with the same id where it stands, which keeps its place in the stack, and
    // appends an unknown one on top. A refusal leaves the list untouched and is reported by false.
    bool storeNote(const NoteAnnotation& note) override
    {
        if (refuse) {
            return false;
        }
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const auto& n) { return n.id == note.id; });
        if (it != stored.end()) {
            *it = note;
        } else {
            stored.append(note);
        }
        return true;
    }
    // Records the id before removing, even when no stored note has it, so tests can count requests
    // as well as results. The refuse switch doesn't apply here.
    bool deleteNote(const QUuid& id) override
    {
        deleted.append(id);
        stored.removeIf([&](const auto& n) { return n.id == id; });
        return true;
    }
};

// Mode changes the interaction does not list as allowed, over every test of the fixture.
int g_unlistedModeChanges = 0;
// Qt's message handler is a plain function without a context pointer, so the counter and the
// handler to pass on to have to be globals.
QtMessageHandler g_previousHandler = nullptr;

// Catches the interaction's own warning about a forbidden mode change. Both the category and the
// wording must match; if either changes in the product code, the check in TearDown passes without
// testing anything.
void watchModeChanges(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (qstrcmp(context.category, "vorquell.annotations") == 0 && text.contains("unexpected note mode change")) {
        ++g_unlistedModeChanges;
    }
    // Messages are still handed on, so the usual log output isn't lost while the watcher is
    // installed.
    if (g_previousHandler) {
        g_previousHandler(type, context, text);
    }
}

// The host's side: the stored notes and what the interaction reported.
struct Notes : AnnotationsTest {
    // Declared ahead of the interaction, so the in-memory preferences are in place before it is
    // built and are released after it is gone.
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    FakeCanvas canvas;
    FakeStore store;
    // Holds the preview and the decoration as children. Being declared before the interaction, it
    // is destroyed after it.
    QWidget view;
    NoteInteraction notes{&canvas};
    // Short names for the store's fields. As references they have to come after the store in the
    // declaration order.
    QList<NoteAnnotation>& stored = store.stored;
    QList<QUuid>& deleted = store.deleted;
    bool& refuse = store.refuse;
    int restores = 0;
    int typingStarts = 0;
    QStringList hints;

    void SetUp() override
    {
        AnnotationsTest::SetUp();
        // The preview, and with it the text input, becomes a child of the view, which from then on
        // deletes it.
        notes.preview()->setParent(&view);
        notes.decoration()->setParent(&view);
        view.resize(800, 600);
        notes.setStore(&store);
        QObject::connect(&notes, &NoteInteraction::noteRestored, &notes, [this] { ++restores; });
        QObject::connect(&notes, &NoteInteraction::typingStarted, &notes, [this] { ++typingStarts; });
        QObject::connect(&notes, &NoteInteraction::hintPosted, &notes,
                         [this](const QString& text, int) { hints.append(text); });
        notes.setEnabled(true);
        // The counter outlives each fixture object, so it starts from zero for every test. The
        // watcher is installed last, once the setup's own calls are done.
        g_unlistedModeChanges = 0;
        g_previousHandler = qInstallMessageHandler(watchModeChanges);
    }

    void TearDown() override
    {
        // Puts the former handler back before the check, so the watcher doesn't stay behind after
        // the test.
        qInstallMessageHandler(g_previousHandler);
        EXPECT_EQ(g_unlistedModeChanges, 0) << "a mode followed one it may not follow";
    }

    NoteInput* input() { return notes.preview()->input(); }

    // Sends one key press per UTF-16 unit with key code 0, so only the text carries meaning. The
    // events go straight to the input, which therefore needs neither focus nor a visible window. A
    // character outside the basic plane would be split in two; such texts are set directly
    // instead.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(input(), &key);
        }
    }

    static QKeyEvent key(int code, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        return QKeyEvent(QEvent::KeyPress, code, modifiers, text);
    }

    // A new note typed with text and placed by a click at p.
    NoteAnnotation place(const QString& text, QPointF p)
    {
        notes.beginDraft(Qt::red);
        type(text);
        EXPECT_TRUE(notes.mouseDown(p, 1));
        EXPECT_TRUE(notes.mouseUp());
        EXPECT_FALSE(stored.isEmpty());
        return stored.isEmpty() ? NoteAnnotation() : stored.last();
    }

    // Puts a note straight into the store, past the interaction, on top of those already there. It
    // is not selected; tests press inside it for that.
    NoteAnnotation storedNote(QPointF origin, const QString& text = QStringLiteral("Note"),
                              std::optional<QPointF> tip = std::nullopt)
    {
        NoteAnnotation note = makeNote(text, origin, 30, tip);
        stored.append(note);
        return note;
    }
};

} // namespace

TEST_F(Notes, ATypedNoteIsDroppedOnABlankSpotNextToTheClick)
{
    canvas.pointer = QPointF(100, 100);
    notes.beginDraft(Qt::red);
    ASSERT_EQ(notes.mode(), Mode::typing);
    // A new draft starts exactly at the pointer. The offset of 10 comes with the first pointer
    // movement.
    EXPECT_EQ(notes.draft()->origin, QPointF(100, 100));
    EXPECT_TRUE(notes.preview()->placeholderVisible());
    EXPECT_FALSE(notes.pillTarget()) << "no pill while a new note is typed";
    type("Hello");
    // Five letters, one signal: it marks the start of typing, not each key.
    EXPECT_EQ(typingStarts, 1);
    EXPECT_EQ(notes.draft()->text, "Hello");
    // The bubble follows the pointer 10 pixels right of and below it.
    notes.pointerMoved(QPointF(200, 150));
    EXPECT_EQ(notes.draft()->origin, QPointF(210, 160));

    // The press moves the bubble to its final place, (310, 210), but stores nothing yet. That
    // waits for the release, so a drag in between can still pull out a leader.
    EXPECT_TRUE(notes.mouseDown(QPointF(300, 200), 1));
    EXPECT_EQ(notes.mode(), Mode::placing);
    EXPECT_FALSE(notes.pillTarget());
    EXPECT_TRUE(notes.mouseUp());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].text, "Hello");
    EXPECT_EQ(stored[0].origin, QPointF(310, 210));
    EXPECT_FALSE(stored[0].tip);
    EXPECT_EQ(notes.mode(), Mode::idle);
    EXPECT_EQ(notes.selectedID(), stored[0].id);
    ASSERT_TRUE(notes.pillTarget());
    // The second member is false for a note that is merely selected and true while one is edited
    // in place.
    EXPECT_FALSE(notes.pillTarget()->second);
    EXPECT_TRUE(notes.preview()->isHidden());
}

TEST_F(Notes, APressBeforeAnyTextMovesTheBubbleAndAsksForText)
{
    notes.beginDraft(Qt::red);
    // The press is taken although nothing gets placed, and the mode stays typing. Only the bubble
    // moves, by the usual 10 pixels.
    EXPECT_TRUE(notes.mouseDown(QPointF(50, 60), 1));
    EXPECT_EQ(notes.mode(), Mode::typing);
    EXPECT_EQ(notes.draft()->origin, QPointF(60, 70));
    EXPECT_EQ(hints.last(), "直接输入说明，再点图放置");
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(Notes, BlankEmptiedAndUnchangedDraftsEndWithoutStoring)
{
    // Spaces and line breaks only: nothing stored, no selection, the pill's confirm is silent.
    notes.beginDraft(Qt::red);
    type(" \n ");
    // True means that the draft is over, not that something was stored; only a draft that has to
    // stay open gives false.
    EXPECT_TRUE(notes.finishDraft());
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(notes.selectedID());
    // Remembers the number of hints, because the confirm that follows comes without a draft and
    // must add none.
    const qsizetype hintsBefore = hints.size();
    notes.confirmFromPill();
    EXPECT_EQ(hints.size(), hintsBefore);

    // An edit in place finished unchanged restores the note and keeps it selected.
    const NoteAnnotation kept = storedNote(QPointF(40, 40));
    notes.beginEditInPlace(kept);
    EXPECT_EQ(notes.pillTarget()->second, true);
    EXPECT_TRUE(notes.finishDraft());
    EXPECT_EQ(restores, 2);
    EXPECT_EQ(stored.size(), 1);
    EXPECT_EQ(notes.selectedID(), kept.id);

    // Erasing a stored note's text deletes it.
    notes.beginEditInPlace(kept);
    // The text is replaced behind the interaction's back, so textDidChange is called by hand to
    // bring the draft up to date.
    input()->setText(QString());
    notes.textDidChange();
    EXPECT_TRUE(notes.finishDraft());
    // One id in the list also shows that the unchanged edit before this one deleted nothing.
    EXPECT_EQ(deleted, QList<QUuid>{kept.id});
    EXPECT_FALSE(notes.selectedID());
}

TEST_F(Notes, TheLengthLimitCountsCharactersAsPeopleSeeThem)
{
    canvas.size = QSizeF(4000, 4000);
    preferences->setValue(kNoteFontScaleSetting.key, 0.22); // the smallest size keeps 2,000 characters on the image
    // One visible character, two UTF-16 units: 2,000 of them have a size() of 4,000 and still fit,
    // so a limit on size() would wrongly refuse them.
    const QString thumbsUp = QString::fromUtf8("👍");
    struct Case {
        QString text;
        bool fits;
    };
    for (const Case& c :
         {Case{QString(2000, u'a'), true}, Case{QString(2001, u'a'), false}, Case{thumbsUp.repeated(2000), true}}) {
        stored.clear();
        notes.beginDraft(Qt::red);
        input()->setText(c.text);
        notes.textDidChange();
        EXPECT_EQ(notes.finishDraft(), c.fits) << c.text.size();
        EXPECT_EQ(stored.size(), c.fits ? 1 : 0);
        // A refused draft stays open with its full text, so nothing typed is lost. It is cancelled
        // here so that the next round starts from idle.
        if (!c.fits) {
            EXPECT_EQ(hints.last(), "说明太长，请缩短后再放置");
            EXPECT_EQ(notes.mode(), Mode::typing);
            EXPECT_EQ(input()->text(), c.text);
            notes.cancelDraft();
        }
    }
}

TEST_F(Notes, ARefusingHostGetsTheDraftBackEditable)
{
    refuse = true;
    notes.beginDraft(Qt::red);
    type("Kept");
    EXPECT_TRUE(notes.mouseDown(QPointF(100, 100), 1));
    // The release is taken even though the store refuses the note. The draft goes from placing
    // back to typing with its text, and the preview is shown again.
    EXPECT_TRUE(notes.mouseUp());
    EXPECT_EQ(notes.mode(), Mode::typing);
    EXPECT_EQ(notes.draft()->text, "Kept");
    EXPECT_FALSE(notes.preview()->isHidden());
}

TEST_F(Notes, KeysAreTakenOnlyWhereTheyMeanSomething)
{
    const NoteAnnotation selected = storedNote(QPointF(100, 100));
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool typeToStart;
        bool taken;
        Mode after;
    };
    // A key that isn't taken is left for others to handle and must not change the mode. The row
    // that opens a note has to stay last, because the lines after the loop go on with its draft.
    const Case cases[] = {
        {"Esc without a draft", Qt::Key_Escape, {}, {}, true, false, Mode::idle},
        {"an arrow key", Qt::Key_Left, {}, {}, true, false, Mode::idle},
        {"Return", Qt::Key_Return, {}, "\r", true, false, Mode::idle},
        {"Tab", Qt::Key_Tab, {}, "\t", true, false, Mode::idle},
        {"Ctrl+Alt+=", Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier, "=", true, false, Mode::idle},
        {"a letter outside the note tool", Qt::Key_K, {}, "k", false, false, Mode::idle},
        {"a letter in the note tool", Qt::Key_K, {}, "k", true, true, Mode::typing},
    };
    for (const Case& c : cases) {
        // Ends whatever draft the previous row left, so each key meets the idle mode.
        notes.cancelDraft();
        stored = {selected};
        QKeyEvent event = key(c.key, c.modifiers, c.text);
        EXPECT_EQ(notes.handleKey(&event, c.typeToStart), c.taken) << c.what;
        EXPECT_EQ(notes.mode(), c.after) << c.what;
    }
    // The letter that started the note is its first character.
    EXPECT_EQ(notes.draft()->text, "k");
    QKeyEvent escape = key(Qt::Key_Escape);
    // The same key that was ignored without a draft is now taken and discards the note being
    // typed.
    EXPECT_TRUE(notes.handleKey(&escape, true));
    EXPECT_EQ(hints.last(), "已取消这条注释的修改");

    // Delete removes the selected note.
    notes.mouseDown(QPointF(110, 110), 1);
    // A press and release inside the stored note, without a movement between them, selects it.
    // Backspace has nothing to delete otherwise.
    notes.mouseUp();
    ASSERT_EQ(notes.selectedID(), selected.id);
    QKeyEvent backspace = key(Qt::Key_Backspace);
    EXPECT_TRUE(notes.handleKey(&backspace, true));
    EXPECT_EQ(deleted, QList<QUuid>{selected.id});

    // A letter on an image too small for notes still takes the key, with the hint.
    canvas.size = QSizeF(31, 400);
    // One short side is enough: 31 x 400 is refused despite its height. The key counts as taken so
    // that the letter doesn't set off something else.
    QKeyEvent letter = key(Qt::Key_A, {}, "a");
    EXPECT_TRUE(notes.handleKey(&letter, true));
    EXPECT_EQ(notes.mode(), Mode::idle);
    EXPECT_EQ(hints.last(), "图片太小，无法放下注释");
}

TEST_F(Notes, SizeStepsAndColourCyclingChangeTheSelectedNote)
{
    canvas.size = QSizeF(1000, 800); // base size 40
    NoteAnnotation note = makeNote("Size", QPointF(100, 100), 40);
    stored = {note};
    notes.mouseDown(QPointF(110, 110), 1);
    notes.mouseUp();
    QKeyEvent larger = key(Qt::Key_Equal, Qt::ControlModifier, "=");
    EXPECT_TRUE(notes.handleKey(&larger, true));
    // One step is 0.15 of the base size: 40 x 1.15 = 46. The new scale is also written to the
    // preferences.
    EXPECT_EQ(stored[0].fontSize, 46);
    EXPECT_DOUBLE_EQ(readNoteFontScale(*preferences), 1.15);
    // The note goes back to 40 while the saved scale stays at 1.15. The next step still gives 40 x
    // 0.85 = 34, so it starts from the note's own size; from the saved scale it would end at 40.
    stored[0].fontSize = 40;
    QKeyEvent smaller = key(Qt::Key_Minus, Qt::ControlModifier, "-");
    EXPECT_TRUE(notes.handleKey(&smaller, true));
    EXPECT_EQ(stored[0].fontSize, 34);
    QKeyEvent reset = key(Qt::Key_0, Qt::ControlModifier, "0");
    // Reset returns to the base size of this image, 40, whatever the note and the preferences held
    // before.
    EXPECT_TRUE(notes.handleKey(&reset, true));
    EXPECT_EQ(stored[0].fontSize, 40);

    const auto& presets = noteTextColorPresets();
    stored[0].textColor = presets[0].colour;
    notes.cycleTextColor();
    EXPECT_EQ(stored[0].textColor, presets[1].colour);
    // No preset matches this colour, so there is no position to advance from and the cycle begins
    // at the first one.
    stored[0].textColor = QColor(1, 2, 3);
    notes.cycleTextColor();
    EXPECT_EQ(stored[0].textColor, presets[0].colour) << "a colour of no preset moves to the first";
}

TEST_F(Notes, APlacingPressPullsALeaderOnlyFromSixWindowPoints)
{
    for (const double scale : {1.0, 2.0}) {
        canvas.scale = scale;
        for (const double points : {5.0, 6.0}) {
            stored.clear();
            notes.beginDraft(Qt::red);
            type("Pull");
            const QPointF press(300, 300);
            notes.mouseDown(press, 1);
            // The threshold is meant in window points while the calls take image pixels. At scale
            // 2, 6 points are 3 pixels and 5 points are 2.5, so a limit counted in image pixels
            // would fail the second round.
            const QPointF to = press + QPointF(0, points / scale);
            notes.mouseDragged(to);
            notes.mouseUp();
            ASSERT_EQ(stored.size(), 1);
            if (points >= 6) {
                // The tip is the exact point of the drag, without the offset of 10 that the bubble
                // gets.
                EXPECT_EQ(stored[0].tip, to) << scale;
                EXPECT_EQ(hints.last(), "双击改字 · 拖动移动 · 拖箭头尖或边缘圆点调方向");
            } else {
                EXPECT_FALSE(stored[0].tip) << scale;
            }
        }
    }
}

TEST_F(Notes, APressOnEmptySpaceAimsTheSelectedNoteFromFourWindowPoints)
{
    const NoteAnnotation note = storedNote(QPointF(100, 100));
    notes.mouseDown(QPointF(110, 110), 1);
    notes.mouseUp();
    ASSERT_EQ(notes.selectedID(), note.id);
    // Released short of 4 points: deselected.
    EXPECT_TRUE(notes.mouseDown(QPointF(500, 400), 1));
    EXPECT_TRUE(notes.mouseDragged(QPointF(503.9, 400)));
    EXPECT_EQ(notes.mode(), Mode::idle);
    EXPECT_TRUE(notes.mouseUp());
    EXPECT_FALSE(notes.selectedID());

    // The first half ended without a selection, and only a selected note can be aimed, so it is
    // selected once more.
    notes.mouseDown(QPointF(110, 110), 1);
    notes.mouseUp();
    notes.mouseDown(QPointF(500, 400), 1);
    notes.mouseDragged(QPointF(504, 400));
    EXPECT_EQ(notes.mode(), Mode::aiming);
    // The tip follows the latest position, not the one at which the threshold was crossed.
    notes.mouseDragged(QPointF(520, 420));
    notes.mouseUp();
    EXPECT_EQ(stored[0].tip, QPointF(520, 420));
    EXPECT_EQ(notes.selectedID(), note.id);

    // Outside the note tool the same press deselects at once and is not taken.
    canvas.noteTool = false;
    // False leaves the press to whichever tool is active. The selection is gone at the press,
    // without waiting for a release.
    EXPECT_FALSE(notes.mouseDown(QPointF(700, 100), 1));
    EXPECT_FALSE(notes.selectedID());
}

TEST_F(Notes, MovingKeepsTheTipAndADoubleClickOnTheTipRemovesIt)
{
    const NoteAnnotation note = storedNote(QPointF(100, 100), QStringLiteral("Tip"), QPointF(400, 400));
    EXPECT_TRUE(notes.mouseDown(QPointF(110, 110), 1));
    EXPECT_EQ(notes.mode(), Mode::moving);
    EXPECT_EQ(notes.cursor(), Qt::ClosedHandCursor);
    // The press took hold at (110, 110), so the drag moves the note by (30, 20), from (100, 100)
    // to (130, 120). The tip is a point of the image and stays where it was.
    notes.mouseDragged(QPointF(140, 130));
    notes.mouseUp();
    EXPECT_EQ(stored[0].origin, QPointF(130, 120));
    EXPECT_EQ(stored[0].tip, QPointF(400, 400));

    // The second argument is the click count. Two clicks on the tip act at the press itself,
    // before any release.
    EXPECT_TRUE(notes.mouseDown(QPointF(400, 400), 2));
    EXPECT_FALSE(stored[0].tip);
    EXPECT_EQ(hints.last(), "已移除指示箭头");
    EXPECT_EQ(notes.selectedID(), note.id);
}

TEST_F(Notes, PressesFindTheTopmostNoteAndADoubleClickEditsInPlace)
{
    storedNote(QPointF(100, 100), QStringLiteral("Under"));
    const NoteAnnotation over = storedNote(QPointF(110, 105), QStringLiteral("Over"));
    // This point lies inside both bubbles; the one stored later wins.
    notes.mouseDown(QPointF(120, 115), 1);
    EXPECT_EQ(notes.selectedID(), over.id);
    notes.mouseUp();
    EXPECT_TRUE(hints.isEmpty() || hints.last() != "双击改字 · 拖动移动 · 拖箭头尖或边缘圆点调方向")
        << "an unchanged move gives no hint";
    notes.mouseDown(QPointF(120, 115), 2);
    EXPECT_EQ(notes.mode(), Mode::editing);
    EXPECT_EQ(input()->text(), "Over");
    // While editing, the preview lets the mouse through to its text, so the caret can be placed by
    // clicking.
    EXPECT_TRUE(notes.preview()->permitsMouseInput());
    type("!");
    EXPECT_TRUE(notes.mouseDown(QPointF(700, 500), 1)) << "a press elsewhere finishes the edit";
    // The exclamation mark lands at the end because an edit opens with the caret behind the text.
    // The index is still 1, since storing replaces the note in place.
    EXPECT_EQ(stored[1].text, "Over!");
}

TEST_F(Notes, TextTypedThroughAnInputMethodLandsInTheNote)
{
    notes.beginDraft(Qt::red);
    // The first argument is the composition still in progress. It counts as typing, for the
    // placeholder and the signal, but it isn't part of text() until it is committed.
    QInputMethodEvent composing(QStringLiteral("nihao"), {});
    QCoreApplication::sendEvent(input(), &composing);
    EXPECT_FALSE(notes.preview()->placeholderVisible()) << "hidden while the input method composes";
    EXPECT_EQ(typingStarts, 1);
    EXPECT_TRUE(input()->text().isEmpty());
    // Escape while composing belongs to the input method.
    QKeyEvent escape = key(Qt::Key_Escape);
    // The key goes to the input while a composition is open and must not cancel the draft, which
    // would throw away the whole note.
    QCoreApplication::sendEvent(input(), &escape);
    EXPECT_EQ(notes.mode(), Mode::typing);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    QCoreApplication::sendEvent(input(), &commit);
    EXPECT_EQ(notes.draft()->text, "你好");
    notes.mouseDown(QPointF(100, 100), 1);
    notes.mouseUp();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].text, "你好");

    // An unfinished composition is taken into the note when it is finished.
    notes.beginDraft(Qt::red);
    QInputMethodEvent pending(QStringLiteral("世界"), {});
    QCoreApplication::sendEvent(input(), &pending);
    // Finishing without a commit event takes the open composition over as text; otherwise the last
    // word typed would be missing.
    EXPECT_TRUE(notes.finishDraft());
    EXPECT_EQ(stored.last().text, "世界");
}

TEST_F(Notes, TheInputSelectsAndPastesPlainTextOnly)
{
    auto clipboard = std::make_shared<platform::FakeClipboard>();
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
    auto send = [this](QKeyEvent event) { QCoreApplication::sendEvent(input(), &event); };
    notes.beginDraft(Qt::red);
    type("Hello world");
    // The caret stands at the end, so five steps to the left with Shift select the last five
    // letters.
    for (int i = 0; i < 5; ++i) {
        send(key(Qt::Key_Left, Qt::ShiftModifier));
    }
    EXPECT_EQ(input()->selectedText(), "world");
    type("X");
    EXPECT_EQ(notes.draft()->text, "Hello X") << "typing replaces the selection";

    // The window's copy and paste shortcuts must not take these keys while the note is typed.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    // Qt asks with this event before it triggers a shortcut. Accepting it sends the key to the
    // input as an ordinary press instead of starting the window's own copy action.
    QCoreApplication::sendEvent(input(), &override);
    EXPECT_TRUE(override.isAccepted());
    send(key(Qt::Key_A, Qt::ControlModifier, "a"));
    send(key(Qt::Key_C, Qt::ControlModifier, "c"));
    EXPECT_EQ(clipboard->read("text/plain").value_or(""), "Hello X");

    // A pasted text keeps its line breaks and loses other control characters.
    clipboard->write("text/plain", QByteArray("one\ttwo\r\nthree"));
    // Everything was still selected, so the paste replaces the whole text. The tab vanishes
    // without a space in its place, and the Windows line break becomes a single \n.
    send(key(Qt::Key_V, Qt::ControlModifier, "v"));
    EXPECT_EQ(notes.draft()->text, "onetwo\nthree");
    EXPECT_FALSE(input()->hasSelection());

    // An image is not text: the note stays as it was.
    clipboard->write("image/png", QByteArray("\x89PNG"));
    send(key(Qt::Key_V, Qt::ControlModifier, "v"));
    EXPECT_EQ(notes.draft()->text, "onetwo\nthree");

    // Cut, then an arrow collapses a selection instead of moving past it.
    input()->setSelection(0, 3);
    send(key(Qt::Key_X, Qt::ControlModifier, "x"));
    EXPECT_EQ(clipboard->read("text/plain").value_or(""), "one");
    EXPECT_EQ(notes.draft()->text, "two\nthree");
    input()->setSelection(1, 3);
    send(key(Qt::Key_Left));
    // Left without Shift goes to the start of the selection, 1, and clears it.
    EXPECT_EQ(input()->cursorPosition(), 1);
    EXPECT_FALSE(input()->hasSelection());

    // A composition replaces the selection too.
    input()->setSelection(0, 3);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("二"));
    QCoreApplication::sendEvent(input(), &commit);
    EXPECT_EQ(notes.draft()->text, "二\nthree");
}

TEST_F(Notes, TheInputsCommandKeysAndLineBreaks)
{
    notes.beginDraft(Qt::red);
    type("a");
    // Plain Return breaks the line; with Ctrl, as sent at the end, it finishes the note.
    QKeyEvent returnKey = key(Qt::Key_Return, {}, "\r");
    QCoreApplication::sendEvent(input(), &returnKey);
    type("b");
    EXPECT_EQ(notes.draft()->text, "a\nb");
    const double before = notes.draft()->fontSize;
    // Plus with Shift has to work too, since on many keyboards that is how the character is typed.
    QKeyEvent plus = key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+");
    QCoreApplication::sendEvent(input(), &plus);
    EXPECT_GT(notes.draft()->fontSize, before);
    QKeyEvent finish = key(Qt::Key_Return, Qt::ControlModifier, "\r");
    QCoreApplication::sendEvent(input(), &finish);
    // Ctrl+Return stores the note where the draft stands, without a placing press.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].text, "a\nb");
}

// Ctrl+Z and Ctrl+Shift+Z belong to the note while its text is typed: a run of typing, a paste
// or a run of deletions is one step, and the window's own undo never sees the keys.
TEST_F(Notes, TypingIsUndoneAndRedoneInsideTheNoteInSteps)
{
    auto clipboard = std::make_shared<platform::FakeClipboard>();
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
    clipboard->write("text/plain", QByteArray(" there"));
    // Reports whether the input accepted the key. An ignored one would travel on to the parent
    // widgets.
    auto send = [this](QKeyEvent event) {
        QCoreApplication::sendEvent(input(), &event);
        return event.isAccepted();
    };
    // Each step: a key ("z" undo, "Z" redo, "v" paste, "<" left, "b" backspace) or text typed,
    // and the note's text after it.
    struct Case {
        const char* what;
        QString edited; // the stored note edited in place, or a new note when empty
        QList<std::pair<QString, QString>> steps;
    };
    // The first row traced: undo takes back the paste, then the whole word, and a third one finds
    // nothing and changes nothing. Redo goes forward through the same two steps and stops at the
    // end as well.
    const Case cases[] = {
        {"typing and a paste are two steps",
         {},
         {{"Hello", "Hello"},
          {"v", "Hello there"},
          {"z", "Hello"},
          {"z", ""},
          {"z", ""},
          {"Z", "Hello"},
          {"Z", "Hello there"},
          {"Z", "Hello there"}}},
        {"deletions in a row are one step", {}, {{"abc", "abc"}, {"b", "ab"}, {"b", "a"}, {"z", "abc"}, {"z", ""}}},
        {"a caret move starts a new step", {}, {{"ab", "ab"}, {"<", "ab"}, {"X", "aXb"}, {"z", "ab"}}},
        {"typing after an undo drops the redo", {}, {{"abc", "abc"}, {"z", ""}, {"x", "x"}, {"Z", "x"}}},
        {"a note edited in place undoes to its stored text",
         "Stored",
         {{"z", "Stored"}, {"!", "Stored!"}, {"z", "Stored"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.edited.isEmpty()) {
            notes.beginDraft(Qt::red);
        } else {
            // The list is set to this one note, so notes left from earlier rows don't get in the
            // way.
            stored = {storedNote(QPointF(100, 100), c.edited)};
            notes.beginEditInPlace(stored.last());
        }
        for (const auto& [step, expected] : c.steps) {
            if (step == "z" || step == "Z") {
                const Qt::KeyboardModifiers m =
                    step == "Z" ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
                // Sent ahead of the key press, in the order Qt uses, so both halves are checked.
                QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Z, m, step);
                QCoreApplication::sendEvent(input(), &override);
                EXPECT_TRUE(override.isAccepted()) << "the window's shortcuts must not take " << step.toStdString();
                // Must hold even when there is nothing left to undo. Otherwise a surplus Ctrl+Z
                // would reach the window and undo something outside the note.
                EXPECT_TRUE(send(key(Qt::Key_Z, m, step))) << "the key goes no further than the note";
            } else if (step == "v") {
                send(key(Qt::Key_V, Qt::ControlModifier, "v"));
            } else if (step == "<") {
                send(key(Qt::Key_Left));
            } else if (step == "b") {
                send(key(Qt::Key_Backspace));
            } else {
                type(step);
            }
            EXPECT_EQ(notes.draft()->text, expected) << "after " << step.toStdString();
        }
        notes.cancelDraft();
    }

    // The input method owns the keys while it composes; the undone text is what is placed.
    notes.beginDraft(Qt::red);
    type("one");
    // The caret is already at the end, yet the key closes the run of typing. That is why the undo
    // below stops at "one" instead of emptying the note.
    send(key(Qt::Key_End));
    send(key(Qt::Key_Return, {}, "\r"));
    QInputMethodEvent composing(QStringLiteral("er"), {});
    QCoreApplication::sendEvent(input(), &composing);
    // Ignored during the composition: the shown text still holds the line break and the two
    // composed letters.
    send(key(Qt::Key_Z, Qt::ControlModifier, "z"));
    EXPECT_EQ(input()->shownText(), "one\ner");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("二"));
    QCoreApplication::sendEvent(input(), &commit);
    send(key(Qt::Key_Z, Qt::ControlModifier, "z"));
    EXPECT_EQ(notes.draft()->text, "one") << "the line break and the committed text are one run of typing";
    stored.clear();
    EXPECT_TRUE(notes.finishDraft());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].text, "one");
    notes.beginDraft(Qt::red);
    EXPECT_FALSE(input()->canUndo()) << "a new draft starts without steps";
}

TEST_F(Notes, DisablingWhileTypingDropsTheDraftAndSelection)
{
    const NoteAnnotation note = storedNote(QPointF(100, 100));
    notes.mouseDown(QPointF(110, 110), 1);
    notes.mouseUp();
    notes.beginDraft(Qt::red);
    type("x");
    // The count is compared with this value because earlier steps may have reported restores of
    // their own.
    const int before = restores;
    notes.setEnabled(false);
    EXPECT_EQ(notes.mode(), Mode::idle);
    EXPECT_EQ(restores, before + 1);
    EXPECT_FALSE(notes.selectedID());
    // The point lies on the stored note, so the press is turned down because the interaction is
    // disabled and not for want of a target.
    EXPECT_FALSE(notes.mouseDown(QPointF(110, 110), 1));
    EXPECT_FALSE(notes.pillTarget());
    Q_UNUSED(note);
}

TEST_F(Notes, AnInputThatOutlivesItsInteractionReportsToNobody)
{
    // Owns the preview in place of the fixture's view, so the input survives when the interaction
    // goes.
    QWidget other;
    auto interaction = std::make_unique<NoteInteraction>(&canvas);
    interaction->preview()->setParent(&other);
    // Becomes null if the widget is deleted, which lets the assertion below tell a surviving input
    // from a dangling pointer.
    const QPointer<NoteInput> orphan = interaction->preview()->input();
    interaction->beginDraft(Qt::red);
    interaction.reset();
    ASSERT_TRUE(orphan);

    QKeyEvent letter(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent bigger = key(Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("="));
    QKeyEvent finish = key(Qt::Key_Return, Qt::ControlModifier);
    QKeyEvent escape = key(Qt::Key_Escape);
    // Size, finish and cancel are normally carried out by the interaction, so without one they
    // must do nothing. The letter is the input's own business and still arrives.
    for (QKeyEvent* event : {&letter, &bigger, &finish, &escape}) {
        QCoreApplication::sendEvent(orphan, event);
    }
    EXPECT_EQ(orphan->text(), "a");
    EXPECT_TRUE(stored.isEmpty());
}

// A press that comes while a move still runs (its release was lost) ends the move where it
// stands before it acts, so the moved note is stored and nothing stays left out.
TEST_F(Notes, APressDuringADragEndsTheDragFirst)
{
    storedNote(QPointF(100, 100));
    ASSERT_TRUE(notes.mouseDown(QPointF(110, 110), 1));
    // The drag moves the note by (40, 20), which gives the origin (140, 120) expected below. No
    // release follows.
    notes.mouseDragged(QPointF(150, 130));
    ASSERT_EQ(notes.mode(), Mode::moving);
    canvas.noteTool = false; // the press then only deselects
    // False is the answer to the new press, which only deselects outside the note tool. The drag
    // has been stored by then, so the note is neither lost nor put back at its old place.
    EXPECT_FALSE(notes.mouseDown(QPointF(700, 500), 1));
    EXPECT_EQ(notes.mode(), Mode::idle);
    EXPECT_FALSE(notes.draft());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].origin, QPointF(140, 120));
    EXPECT_FALSE(notes.selectedID());
}
