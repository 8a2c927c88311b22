/*
 * Drives film cards with hand-made mouse events and a fake clock, then checks which signals come
 * out, which rows the menus offer and how a discard is undone. The card tests share one log of
 * signal names, so both the order and the number of calls can be compared. A callback stands in
 * for the system drag and returns the drop action. The menu, compaction and hanger tests call
 * functions on plain values, while the discard tests run a whole controller over stored films and
 * read its status line. Delays are pinned by one clock step just short of them and one just past.
 */
#include "PointerFixture.h"

#include "foundation/Localized.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/HangerSnaps.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/RemovalCompaction.h"
#include "shelf/controller/ShelfDeparture.h"
#include "shelf/import/ShelfSources.h"
#include "shelf/views/CardContextMenu.h"
#include "shelf/views/CardPointer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfCordView.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>

#include <cmath>

namespace vq::shelf {
namespace {

// A card with every closure recording what it was called with.
class CardGestures : public test::StoreFixture {
protected:
    CardGestures() : m_card(makeRecord(), test::filledImage(40, 30), 1)
    {
        // The tests' points rely on this size: {60, 60} lies inside the card, while {300, 60} lies
        // beyond its right edge at 120 and counts as off the card.
        m_card.resize(120, 160);
        // Ties a signal that carries a record to a short name in the log and drops the record
        // itself. The name is captured as a bare pointer, so pass string literals, which outlive
        // the connection.
        const auto record = [this](void (FilmCard::*signal)(const FilmRecord&), const char* call) {
            QObject::connect(&m_card, signal, [this, call](const FilmRecord&) { calls << QString::fromLatin1(call); });
        };
        record(&FilmCard::copyRequested, "copy");
        record(&FilmCard::recallRequested, "recall");
        record(&FilmCard::comparisonToggled, "compare");
        record(&FilmCard::selectionHeld, "select");
        record(&FilmCard::focused, "focus");
        record(&FilmCard::removeRequested, "remove");
        // The flag becomes a pair of words, so a complete gesture leaves one "busy" and later one
        // "idle" in the log. A missing or doubled "idle" shows up as a wrong list or count.
        QObject::connect(&m_card, &FilmCard::interactionChanged, [this](const FilmRecord&, bool on) {
            calls << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
        });
        // The action is logged as its Qt number: 0 for IgnoreAction, 1 for CopyAction, 2 for
        // MoveAction. A cancelled drag therefore reads "dropped 0".
        QObject::connect(&m_card, &FilmCard::dragFinished, [this](const FilmRecord&, Qt::DropActions op) {
            calls << QStringLiteral("dropped %1").arg(int(op));
        });
        // The path is looked up each time the card asks, not when the provider is set. A test that
        // never calls handOut leaves it empty and the card gets no URL, which is how the case
        // without a file is made.
        m_card.setExportProvider([this](const FilmRecord&) -> std::optional<QUrl> {
            return exportPath.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(exportPath));
        });
    }

    // The size matches the 40 by 30 picture given to the card. The media kind keeps its default,
    // which the menu test expects to be treated as an image; tests that need another kind set it
    // on the returned copy. Each call makes a new id, so two cards do not share a record.
    static FilmRecord makeRecord()
    {
        FilmRecord record;
        record.id = QUuid::createUuid();
        record.width = 40;
        record.height = 30;
        return record;
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint64 timestamp = 0)
    {
        // buttons() is the state after the event, so a release reports none held, while a press or
        // a move reports the button as down. Without it a move would look like hovering and could
        // not begin a drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move has no button of its own in Qt, so button() is NoButton there and the held button
        // travels in buttons(). The one point serves as local, scene and global position alike, so
        // distances come out the same whichever the card reads.
        QMouseEvent event(type, at, at, at, type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        // The time is set by hand because click or hold is judged by event times. Calls that leave
        // it out send 0 for press and release alike, a gesture of zero length by that measure, and
        // such tests depend on the fake clock instead.
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(&m_card, &event);
    }
    // Press and release come with no clock step between them, so the hold timer cannot run inside
    // a click. The copy that a plain click leads to is still pending on return; a caller must
    // advance the clock to see it.
    void click(QPointF at = {60, 60}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
    }
    CardPointer& pointer() { return *CardPointer::of(m_card); }
    // The file the card hands out when dragged.
    bool handOut(const QByteArray& bytes)
    {
        // The path is set before the write, so the provider offers it from here on even if opening
        // fails. Callers assert the result to stop in that case. The local QFile closes on return,
        // which puts the bytes on disk before any drag reads them.
        exportPath = m_home.file(QStringLiteral("out.png"));
        QFile file(exportPath);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    FilmCard m_card;
    QStringList calls;
    QString exportPath;
};

TEST_F(CardGestures, AClickCopiesAfterTheDelayAndADoubleClickOpensWithoutCopying)
{
    click();
    // The whole list is compared, which also proves that the copy has not happened yet at the
    // release.
    EXPECT_EQ(calls, (QStringList{"focus", "busy", "idle"}));
    // The copy is due between 0.17 s and 0.19 s after the release. The wait leaves time for a
    // second press to turn the click into a double click.
    m_clock->advance(0.17);
    EXPECT_FALSE(calls.contains("copy"));
    m_clock->advance(0.02);
    EXPECT_EQ(calls.count("copy"), 1);

    calls.clear();
    click();
    // The second press comes 0.1 s after the first click, while its copy is still waiting. The
    // full second that follows would let a copy that was not cancelled show itself.
    m_clock->advance(0.1);
    send(QEvent::MouseButtonDblClick, {60, 60});
    send(QEvent::MouseButtonRelease, {60, 60});
    m_clock->advance(1.0);
    EXPECT_EQ(calls.count("recall"), 1);
    EXPECT_EQ(calls.count("copy"), 0) << "the second press cancels the pending copy";
}

TEST_F(CardGestures, HoldingSelectsAnImageAndItsReleaseDoesNothingMore)
{
    send(QEvent::MouseButtonPress, {60, 60});
    // The hold falls between 0.41 s and 0.43 s after the press. It fires while the button is still
    // down, so "select" is expected before the release is sent.
    m_clock->advance(0.41);
    EXPECT_FALSE(calls.contains("select"));
    m_clock->advance(0.02);
    EXPECT_TRUE(calls.contains("select"));
    send(QEvent::MouseButtonRelease, {60, 60});
    m_clock->advance(1.0);
    EXPECT_FALSE(calls.contains("copy"));
    EXPECT_FALSE(calls.contains("recall"));
}

// A busy main thread runs the hold timer late or reads the release late; the events' own times
// (milliseconds on the window system's clock, which wraps at 32 bits) decide click or hold.
TEST_F(CardGestures, ClickOrHoldIsDecidedByTheTimesOfThePressAndItsRelease)
{
    // press and release are event times in milliseconds, while readReleaseAfter is fake-clock time
    // in seconds between handling the two. Keeping them apart lets a row say that the release
    // happened early but was read late.
    struct Case {
        const char* what;
        quint64 press;
        quint64 release;
        double readReleaseAfter; // main-thread seconds from press to release
        bool buttonDownAtTimer;
        bool hold;
    };
    // The rows bracket the limit from both sides: 1000 to 1419 is 419 ms and a click, 1000 to 1450
    // is 450 ms and a hold. Across the 32-bit wrap, 0xFFFFFF00 to 0x10 is 256 + 16 = 272 ms, a
    // click, and to 0x200 it is 256 + 512 = 768 ms, a hold. A plain 64-bit subtraction would get
    // both wrong.
    const Case cases[] = {
        {"quick release read after the timer, button already up", 1000, 1100, 0.6, false, false},
        {"long release read after the timer, button already up", 1000, 1500, 0.9, false, true},
        {"long release read before the late timer", 1000, 1450, 0.3, false, true},
        {"quick release just inside the hold time", 1000, 1419, 0.3, false, false},
        {"button still down when the timer runs", 1000, 1600, 0.6, true, true},
        {"quick release across the clock's wrap", 0xFFFFFF00u, 0x10, 0.6, false, false},
        {"long release across the clock's wrap", 0xFFFFFF00u, 0x200, 0.6, false, true},
    };
    auto pointer = std::make_shared<platform::FakePointer>();
    platform::ScopedService<platform::Pointer> guard(pointer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // This is the button state the late timer can ask for, separate from the events sent to
        // the card. With the button already up, the timer has to leave the decision to the
        // release.
        pointer->setButtons(c.buttonDownAtTimer, c.buttonDownAtTimer);
        send(QEvent::MouseButtonPress, {60, 60}, Qt::LeftButton, Qt::NoModifier, c.press);
        // 0.6 s and 0.9 s carry the clock past the hold timer before the release is read, while
        // 0.3 s stops short of it, so the release has to settle the matter alone.
        m_clock->advance(c.readReleaseAfter);
        if (c.buttonDownAtTimer) {
            EXPECT_TRUE(calls.contains("select")) << "the hold acts at once while the button is down";
        } else {
            EXPECT_FALSE(calls.contains("select")) << "nothing acts before the release is read";
        }
        send(QEvent::MouseButtonRelease, {60, 60}, Qt::LeftButton, Qt::NoModifier, c.release);
        // The extra second lets a pending copy or a leftover timer run before counting. The exact
        // counts then show that each gesture ends in one outcome, and that a hold already acted on
        // by the timer is not selected again by its release.
        m_clock->advance(1.0);
        EXPECT_EQ(calls.count("select"), c.hold ? 1 : 0);
        EXPECT_EQ(calls.count("copy"), c.hold ? 0 : 1);
    }
}

TEST_F(CardGestures, CtrlClickTogglesTheImageAndAReleaseOffTheCardIsNoClick)
{
    click({60, 60}, Qt::ControlModifier);
    // The list holds neither "focus" nor "busy", so a Ctrl press starts no interaction that a
    // release would have to end.
    EXPECT_EQ(calls, (QStringList{"compare"})) << "no press begins";

    calls.clear();
    send(QEvent::MouseButtonPress, {60, 60});
    send(QEvent::MouseButtonRelease, {300, 60});
    m_clock->advance(1.0);
    EXPECT_FALSE(calls.contains("copy"));
}

TEST_F(CardGestures, ADragPastFivePointsHandsOutTheFileAndAMoveDiscardsTheFilm)
{
    ASSERT_TRUE(handOut("\x89PNG\r\n\x1a\npicture"));
    QList<QUrl> urls;
    QByteArray owned, png;
    Qt::DropActions allowed;
    // The runner is called inside the sendEvent of the move that starts the drag, so the captured
    // values are ready when send returns. Its return value plays the receiver's answer; MoveAction
    // means the file was taken away, and the film has to go with it.
    pointer().setDragRunner([&](const QMimeData& mime, Qt::DropActions offered) {
        urls = mime.urls();
        owned = mime.data(loader::ownedFilmDragType);
        png = mime.data(QStringLiteral("image/png"));
        allowed = offered;
        return Qt::MoveAction;
    });
    send(QEvent::MouseButtonPress, {60, 60});
    send(QEvent::MouseMove, {63, 64}); // exactly 5 pt: not yet
    EXPECT_TRUE(urls.isEmpty());
    // The distance is now √(4² + 4²) ≈ 5.66, past the limit. The step before gave √(3² + 4²) = 5,
    // which shows that the comparison is strict.
    send(QEvent::MouseMove, {64, 64});
    ASSERT_EQ(urls, QList<QUrl>{QUrl::fromLocalFile(exportPath)});
    // The drag carries the record's id as upper-case text without braces, under a type of the
    // shelf's own. The drop test for the shelf refuses data marked with that type, so a film
    // cannot be hung a second time from itself.
    EXPECT_EQ(owned, m_card.record().id.toString(QUuid::WithoutBraces).toUpper().toLatin1());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(allowed, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(calls.contains("remove")) << "the receiver moved the file away";
    m_clock->advance(1.0);
    EXPECT_FALSE(calls.contains("select")) << "the drag cancelled the hold";
    EXPECT_FALSE(calls.contains("copy"));
}

TEST_F(CardGestures, APressDipsTheCardADragLiftsItAndACancelledDragSettlesItBack)
{
    ASSERT_TRUE(handOut("png"));
    bool liftedWhileOut = false;
    // The states are sampled inside the runner because they hold only while the drag is out; after
    // send returns the card has already settled. By then the press motion must have given way to
    // the arrival motion.
    pointer().setDragRunner([&](const QMimeData&, Qt::DropActions) {
        liftedWhileOut = m_card.isDraggingOut() && m_card.hasMotion(CardMotion::Key::arrival)
            && !m_card.hasMotion(CardMotion::Key::press);
        return Qt::IgnoreAction;
    });
    send(QEvent::MouseButtonPress, {60, 60});
    EXPECT_TRUE(m_card.hasMotion(CardMotion::Key::press));
    send(QEvent::MouseMove, {70, 60});
    EXPECT_TRUE(liftedWhileOut);
    EXPECT_FALSE(m_card.isDraggingOut());
    EXPECT_TRUE(m_card.hasMotion(CardMotion::Key::arrival)) << "the settle of a film that came back";
    EXPECT_TRUE(calls.contains("dropped 0"));
    EXPECT_FALSE(calls.contains("remove"));
    // No release is sent here, as the drag took it over. The end of the drag must therefore report
    // "idle" itself, and just once.
    EXPECT_EQ(calls.count("idle"), 1) << "a cancelled drag ends the gesture too";
}

TEST_F(CardGestures, AFilmKeptByReferenceIsOnlyEverCopiedOut)
{
    FilmRecord record = makeRecord();
    record.mediaKind = QStringLiteral("file");
    // The path points at a file outside the shelf folder, which makes the film a reference. A move
    // would take the user's own file, so the drag below must offer CopyAction alone. The test
    // creates no file there; the URL is enough.
    record.externalSourcePath = m_home.file(QStringLiteral("notes.txt"));
    FilmCard card(record, test::filledImage(40, 30), 1);
    card.resize(120, 160);
    bool removed = false;
    QObject::connect(&card, &FilmCard::removeRequested, [&](const FilmRecord&) { removed = true; });
    card.setExportProvider(
        [](const FilmRecord& r) { return std::optional<QUrl>(QUrl::fromLocalFile(*r.externalSourcePath)); });
    Qt::DropActions allowed;
    CardPointer::of(card)->setDragRunner([&](const QMimeData& mime, Qt::DropActions offered) {
        allowed = offered;
        EXPECT_FALSE(mime.hasFormat(QStringLiteral("image/png")));
        return Qt::CopyAction;
    });
    // One event at a time: Qt 6 events of one device share their point.
    {
        QMouseEvent press(QEvent::MouseButtonPress, {60, 60}, {60, 60}, {60, 60}, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&card, &press);
    }
    {
        QMouseEvent move(QEvent::MouseMove, {80, 60}, {80, 60}, {80, 60}, Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&card, &move);
    }
    EXPECT_EQ(allowed, Qt::DropActions(Qt::CopyAction));
    EXPECT_FALSE(removed);
}

TEST_F(CardGestures, ACardGoneDuringItsDragOutEndsTheInteractionItBegan)
{
    ASSERT_TRUE(handOut("film"));
    // Allocated by hand because the drag runner deletes it. It cannot be the fixture's m_card,
    // which the fixture destroys itself.
    auto* card = new FilmCard(makeRecord(), test::filledImage(40, 30), 1);
    card->resize(120, 160);
    QStringList heard;
    QObject::connect(card, &FilmCard::interactionChanged, [&](const FilmRecord&, bool on) {
        heard << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
    });
    card->setExportProvider([this](const FilmRecord&) { return std::optional<QUrl>(QUrl::fromLocalFile(exportPath)); });
    CardPointer::of(*card)->setDragRunner([&](const QMimeData&, Qt::DropActions) {
        delete card; // its record left the shelf while the drag ran
        return Qt::CopyAction;
    });
    {
        QMouseEvent press(QEvent::MouseButtonPress, {60, 60}, {60, 60}, {60, 60}, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(card, &press);
    }
    QMouseEvent move(QEvent::MouseMove, {80, 60}, {80, 60}, {80, 60}, Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(card, &move);
    // The card is destroyed inside its own move handler, so the handler may not touch its members
    // once the runner returns. The "idle" still has to be heard, exactly once, or a listener would
    // go on believing the shelf is in use.
    EXPECT_EQ(heard, (QStringList{"busy", "idle"}));
}

// exportPath stays empty, so the provider has no URL and the 20 point move starts no drag. The
// gesture then remains a click: the release at {80, 60} is still on the card, and the copy follows
// after its delay.
TEST_F(CardGestures, WithoutAFileToHandOutNothingIsDraggedAndTheReleaseStillClicks)
{
    bool dragged = false;
    pointer().setDragRunner([&](const QMimeData&, Qt::DropActions) {
        dragged = true;
        return Qt::IgnoreAction;
    });
    send(QEvent::MouseButtonPress, {60, 60});
    send(QEvent::MouseMove, {80, 60});
    send(QEvent::MouseButtonRelease, {80, 60});
    m_clock->advance(0.2);
    EXPECT_FALSE(dragged);
    EXPECT_EQ(calls.count("copy"), 1);
}

TEST_F(CardGestures, SelectModeNeitherHoldsNorDragsAndAClickTogglesOnlyImages)
{
    m_card.setSelectMode(true);
    send(QEvent::MouseButtonPress, {60, 60});
    m_clock->advance(0.5);
    send(QEvent::MouseMove, {90, 60});
    send(QEvent::MouseButtonRelease, {60, 60});
    m_clock->advance(0.5);
    // The press is held for 0.5 s, longer than a hold takes, and moved 30 points, yet the list
    // contains no "select" and no "dropped". It also has no "focus", unlike a click outside select
    // mode.
    EXPECT_EQ(calls, (QStringList{"busy", "idle", "compare"}));
    EXPECT_TRUE(cardContextMenuRows(m_card).isEmpty());
}

// Flattens menu rows to text so a whole menu compares as one list. A separator becomes a dash
// whatever its title, and a disabled row gets " (off)" appended.
QStringList titles(const skin::PirkMenuRows& rows)
{
    QStringList out;
    for (const skin::PirkMenuRow& row : rows) {
        out << (row.kind == skin::PirkMenuRow::Kind::separator ? QStringLiteral("—") : row.title)
                + (row.disabled ? QStringLiteral(" (off)") : QString());
    }
    return out;
}

TEST_F(CardGestures, TheMenuRowsFollowWhatTheItemIs)
{
    // shape turns a default image record into the kind under test. An empty symbols list means the
    // icons are not compared for that case, not that the menu has none.
    struct Case {
        const char* name;
        std::function<void(FilmRecord&)> shape;
        QStringList rows;
        QStringList symbols;
    };
    const QList<Case> cases{
        {"image",
         [](FilmRecord&) {},
         {"预览图片", "标注图片", "复制图片", "保存这张图片", "转为 PDF", "丢弃这张胶片"},
         {"eye", "pencil.tip.crop.circle", "doc.on.doc", "square.and.arrow.down", "doc.richtext", "trash"}},
        {"folder",
         [](FilmRecord& r) { r.mediaKind = QStringLiteral("folder"); },
         {"打开文件夹", "在访达中显示", "复制文件夹", "丢弃"},
         {"folder", "magnifyingglass", "doc.on.doc", "trash"}},
        {"file",
         [](FilmRecord& r) { r.mediaKind = QStringLiteral("file"); },
         {"打开文件", "在访达中显示", "复制文件", "保存副本", "丢弃"},
         {"arrow.up.forward.app", "folder", "doc.on.doc", "square.and.arrow.down", "trash"}},
        {"pdf",
         [](FilmRecord& r) {
             // A PDF is a "file" record told apart by its payload extension. It keeps the five
             // file rows and gains two page rows and a separator in front.
             r.mediaKind = QStringLiteral("file");
             r.payloadExtension = QStringLiteral("pdf");
         },
         {"PDF 转为图片挂上架", "导出全部页为图片", "—", "打开文件", "在访达中显示", "复制文件", "保存副本", "丢弃"},
         {}},
        {"unsaved recording",
         [](FilmRecord& r) { r.mediaKind = QStringLiteral("video"); },
         {"播放录屏", "复制录屏文件", "保存这段录屏", "丢弃"},
         {}},
        {"saved imported video",
         [](FilmRecord& r) {
             // Two things differ from the unsaved recording: imported changes the wording from a
             // recording to a video, and a saved path adds the row that reveals the file.
             r.mediaKind = QStringLiteral("video");
             r.imported = true;
             r.savedFilePath = QStringLiteral("/tmp/v.mp4");
         },
         {"播放视频", "在访达中显示", "复制视频文件", "保存这段视频", "丢弃"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilmRecord record = makeRecord();
        c.shape(record);
        FilmCard card(record, QImage(), 1);
        const skin::PirkMenuRows rows = cardContextMenuRows(card);
        EXPECT_EQ(titles(rows), c.rows);
        if (!c.symbols.isEmpty()) {
            QStringList symbols;
            for (const skin::PirkMenuRow& row : rows) {
                symbols << row.symbol;
            }
            EXPECT_EQ(symbols, c.symbols);
        }
    }
}

TEST_F(CardGestures, AMenuRowActsOnTheRecordTheCardHoldsWhenChosen)
{
    const skin::PirkMenuRows rows = cardContextMenuRows(m_card);
    // The last row is the discard, which is why "remove" is expected. Rows added after it would
    // break both halves of this test.
    rows.last().action();
    EXPECT_EQ(calls, QStringList{"remove"});
    calls.clear();
    auto* gone = new FilmCard(makeRecord(), QImage(), 2);
    bool called = false;
    QObject::connect(gone, &FilmCard::removeRequested, [&](const FilmRecord&) { called = true; });
    const skin::PirkMenuRows goneRows = cardContextMenuRows(*gone);
    delete gone;
    // The rows outlive the card they were built from, as an open menu may. Choosing one then has
    // to do nothing, so an action must check that its card still exists before using it.
    goneRows.last().action();
    EXPECT_FALSE(called);
}

TEST(ShelfMenus, RowsOfTheManageAndHandleMenus)
{
    ShelfMenuActions actions;
    // Every callback is set to an empty function, so a row marked off in the cases below is off
    // because of the state and not because its action is absent.
    actions.undoDiscard = actions.saveAll = actions.discardAll = actions.copyAll = actions.clearSelection = [] {};
    actions.enterSelectMode = actions.stitchVertical = actions.stitchHorizontal = actions.compare =
        actions.airDrop = [] {};
    struct Case {
        const char* name;
        // Read the values in order as images, all items, chosen images, select mode, undo pending
        // and save folder. {0, 1, 0, ...} is thus a shelf with one item that is no image: saving
        // is possible, stitching is not.
        ShelfMenuState state;
        bool handle;
        QStringList rows;
    };
    // Among the chosen counts, 1 turns stitching off but keeps the row, 3 offers the comparison
    // and 5 leaves it out altogether. An undo puts its row and a separator on top, which shifts
    // the index of the rows after it.
    const QList<Case> cases{
        {"select mode, 3 chosen, undo pending",
         {3, 3, 3, true, true, "/p"},
         false,
         {"撤销上次丢弃（30秒内）", "—", "所选 3 张竖向拼图", "所选 3 张横向拼图", "开始对比（3 张）",
          "隔空投送所选 3 张", "退出选择", "—", "全部保存", "全部丢弃（不保存）"}},
        {"select mode, 5 chosen",
         {5, 5, 5, true, false, "/p"},
         false,
         {"所选 5 张竖向拼图", "所选 5 张横向拼图", "隔空投送所选 5 张", "退出选择", "—", "全部保存",
          "全部丢弃（不保存）"}},
        {"select mode, 1 chosen",
         {2, 2, 1, true, false, "/p"},
         false,
         {"所选 1 张竖向拼图 (off)", "所选 1 张横向拼图 (off)", "隔空投送所选 1 张", "退出选择", "—", "全部保存",
          "全部丢弃（不保存）"}},
        {"only a video",
         {0, 1, 0, false, false, "/p"},
         false,
         {"选择图片（拼图 / 对比） (off)", "竖向拼成长图（0 张） (off)", "横向并排拼图（0 张） (off)", "—", "全部保存",
          "全部丢弃（不保存）"}},
        {"empty shelf",
         {0, 0, 0, false, false, "/p"},
         false,
         {"选择图片（拼图 / 对比） (off)", "竖向拼成长图（0 张） (off)", "横向并排拼图（0 张） (off)", "—",
          "全部保存 (off)", "全部丢弃（不保存） (off)"}},
        {"handle, only a video",
         {0, 1, 0, false, false, "/p"},
         true,
         {"复制全部图片（0 张） (off)", "全部保存", "—", "全部丢弃（不保存）"}},
        {"handle, undo pending",
         {2, 2, 0, false, true, "/p"},
         true,
         {"撤销上次丢弃（30秒内）", "—", "复制全部图片（2 张）", "全部保存", "—", "全部丢弃（不保存）"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(c.handle ? handleMenuRows(c.state, actions) : manageMenuRows(c.state, actions)), c.rows);
    }
    const skin::PirkMenuRows save =
        manageMenuRows({1, 1, 0, false, false, "/home/u/Pictures/Vorquell/Screenshots"}, actions);
    // Without an undo and outside select mode the rows are select, two stitches, a separator and
    // save all, so index 4 is the save row.
    EXPECT_EQ(save[4].help, "保存到 /home/u/Pictures/Vorquell/Screenshots；未改动的已保存内容不会重复保存。");
    // An operation this build does not offer leaves its row disabled rather than dead.
    EXPECT_TRUE(manageMenuRows({3, 3, 0, false, false, "/p"}, {})[0].disabled);
}

TEST(RemovalCompactionMath, MovesPairCardsWithTargetsAndInterpolate)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    const QList<QRectF> targets{QRectF(0, 0, 10, 10), QRectF(20, 0, 10, 10)};
    const QHash<QUuid, QRectF> slots{{a, QRectF(40, 0, 10, 10)}};
    // Three ids meet two targets, so c gets no move. a starts from its slot at x = 40 and goes to
    // 0; b has no slot, so it starts where it ends.
    const QList<RemovalMove> moves = zipRemovalMoves({a, b, c}, targets, slots);
    ASSERT_EQ(moves.size(), 2) << "the shorter list decides";
    EXPECT_EQ(moves[0].start, QRectF(40, 0, 10, 10));
    EXPECT_EQ(moves[1].start, moves[1].target) << "a card without a slot does not move";
    EXPECT_EQ(interpolateRect(QRectF(0, 0, 10, 20), QRectF(10, 20, 30, 40), 0.5), QRectF(5, 10, 20, 30));
    EXPECT_EQ(smoothstep(0.5), 0.5);
    EXPECT_EQ(smoothstep(1), 1);
    EXPECT_EQ(ShelfDeparture::tilt(100.5), 0.055);
    EXPECT_EQ(ShelfDeparture::tilt(281.2), -0.055);
}

TEST(HangerSnaps, StraightStringsAlternateTheirWhipAndLeaningOnesWhipAgainstTheirLean)
{
    // A lean of 0.003 still counts as straight: the second string gets -1 by alternation, although
    // a positive lean of 0.1 below gives +1. The clip offset is the rectangle's middle, 10 + 100 /
    // 2 = 60, less the 200 passed in.
    const QSizeF picture(80, 60);
    const QList<HangerSnap> straight = hangerSnapsFor({{QRectF(10, 40, 100, 150), picture, 0},
                                                       {QRectF(120, 40, 100, 150), picture, 0.003},
                                                       {QRectF(230, 40, 100, 150), picture, 0}},
                                                      200);
    ASSERT_EQ(straight.size(), 3);
    EXPECT_EQ(straight[0].swing, 1);
    EXPECT_EQ(straight[1].swing, -1);
    EXPECT_EQ(straight[2].swing, 1);
    EXPECT_DOUBLE_EQ(straight[0].clipOffsetX, 60 - 200);
    EXPECT_DOUBLE_EQ(straight[0].endY, 43 - 21 + 22);

    const QList<HangerSnap> leaning =
        hangerSnapsFor({{QRectF(0, 0, 100, 150), picture, 0.1}, {QRectF(0, 0, 100, 150), picture, -0.1}}, 50);
    EXPECT_NEAR(leaning[0].endOffsetX, -22 * std::sin(0.1), 1e-9);
    EXPECT_EQ(leaning[0].swing, 1);
    EXPECT_EQ(leaning[1].swing, -1);
}

class DiscardAndUndo : public test::PointerFixture {
protected:
    // value() returns a null pointer for an index out of range instead of asserting, so use an
    // index the test knows to exist.
    FilmCard* card(int index) const { return m_controller->view().cards().value(index); }
};

TEST_F(DiscardAndUndo, DiscardOpensAThirtySecondUndoThatBringsTheFilmAndItsFileBack)
{
    const QList<FilmRecord> records = storeImages(3);
    open();
    const QString poster = path(records[1].posterFileName());
    ASSERT_TRUE(QFile::exists(poster));

    // The signal is emitted directly, which takes the same route as the card's own discard without
    // playing a gesture. Index 1 is the middle of three, so it names the same film from either
    // end.
    Q_EMIT card(1)->removeRequested(card(1)->record());
    EXPECT_EQ(m_controller->store().records().size(), 2);
    m_controller->store().flushIndex(); // files go once the index that no longer names them is in place
    EXPECT_FALSE(QFile::exists(poster));
    EXPECT_EQ(status(), "已移除 1 项 · 30秒内点 ⋯ 也可撤销");
    EXPECT_TRUE(m_controller->view().statusPill()->offersUndo()) << "the undo chip";
    EXPECT_TRUE(m_controller->manageMenu().state().canUndo);
    EXPECT_EQ(m_controller->view().cards().size(), 2);

    m_clock->advance(5.6);
    EXPECT_EQ(status(), "") << "films remain: the status clears after 5.5 s";

    m_controller->discardUndo().undoDiscard();
    EXPECT_EQ(status(), "已恢复 1 项");
    ASSERT_EQ(m_controller->store().records().size(), 3);
    EXPECT_TRUE(QFile::exists(poster));
    // The film returns to its old place between the other two, not to the front as a new one
    // would.
    EXPECT_EQ(m_controller->view().cards()[1]->record().id, records[1].id);
}

TEST_F(DiscardAndUndo, DiscardingTheLastFilmKeepsTheUndoOfferUntilItExpires)
{
    storeImages(1);
    open();
    m_controller->discardUndo().discardAll();
    EXPECT_TRUE(m_controller->store().records().isEmpty());
    m_clock->advance(5.6);
    EXPECT_EQ(status(), "30秒内可在 ⋯ 撤销");
    // The total is now 5.6 + 25 = 30.6 s, just past the 30 s the undo lasts.
    m_clock->advance(25);
    EXPECT_FALSE(m_controller->store().canUndoDiscard()) << "30 s after the discard the batch is purged";
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(m_controller->view().statusPill()->offersUndo());

    m_controller->discardUndo().undoDiscard();
    EXPECT_EQ(status(), "已恢复 0 项") << "said even when nothing came back";
    EXPECT_TRUE(m_controller->store().records().isEmpty());
}

TEST_F(DiscardAndUndo, ADiscardFromTheOpenShelfSnapsTheHangerAndUndoStopsIt)
{
    storeImages(2);
    open();
    // The shelf has to be revealed first, hence the pointer move and the 0.4 s; the snap is
    // checked for a discard from an open shelf.
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.4);
    ASSERT_TRUE(m_controller->revealState().revealed);
    Q_EMIT card(0)->removeRequested(card(0)->record());
    EXPECT_TRUE(m_controller->view().cord()->snapsRunning());
    m_controller->discardUndo().undoDiscard();
    EXPECT_FALSE(m_controller->view().cord()->snapsRunning());
}

// In English one thing is "1 item", never "1 items": the statuses of an undo and of saving
// everything.
TEST_F(DiscardAndUndo, EnglishCountsReadInTheSingularAndThePlural)
{
    const QList<FilmRecord> records = storeImages(3);
    m_preferences.setValue(QStringLiteral("screenshotSaveFolder"), m_home.file(QStringLiteral("Shots")));
    foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("en")});
    // The language override is global, so the guard lifts it on every way out of the test and
    // later tests read Chinese texts again.
    const auto english = qScopeGuard([] { foundation::overrideUILanguagesForTesting(std::nullopt); });
    open();

    m_controller->discardUndo().discardRecords({records[0].id});
    EXPECT_EQ(status(), "1 removed · ⋯ to undo (30 s)");
    m_controller->discardUndo().undoDiscard();
    EXPECT_EQ(status(), "Restored 1 item");
    m_controller->discardUndo().discardRecords({records[0].id, records[1].id});
    EXPECT_EQ(status(), "2 removed · ⋯ to undo (30 s)");
    m_controller->discardUndo().undoDiscard();
    EXPECT_EQ(status(), "Restored 2 items");
}

TEST_F(DiscardAndUndo, AFailedDiscardKeepsTheFilmsAndTheirCardsUsable)
{
    storeImages(2);
    open();
    m_pointer->moveTo({720, 900});
    m_clock->advance(0.4);
    ASSERT_TRUE(m_controller->revealState().revealed);
    // Writes are broken only after the films are stored and the shelf is open, so the discard is
    // the first thing to fail. With the shelf revealed, the hanger would have snapped on success,
    // which gives the snapsRunning check its meaning.
    breakIndexWrites();
    FilmCard* first = card(0);
    Q_EMIT first->removeRequested(first->record());
    EXPECT_EQ(status(), "丢弃失败，胶片仍保留");
    EXPECT_EQ(m_controller->store().records().size(), 2);
    EXPECT_FALSE(first->isDiscarding()) << "the card takes the pointer again";
    EXPECT_FALSE(m_controller->view().cord()->snapsRunning()) << "nothing left the cord";
    EXPECT_FALSE(m_controller->removalCompaction().frame());
    EXPECT_FALSE(m_controller->store().canUndoDiscard());
}

TEST_F(DiscardAndUndo, CopyAllPutsEveryImageFileOnTheClipboardOldestFirst)
{
    const QList<FilmRecord> records = storeImages(3);
    open();
    m_controller->manageMenu().copyAll();
    const auto uris = m_clipboard->read(QStringLiteral("text/uri-list"));
    ASSERT_TRUE(uris);
    const QList<QByteArray> lines = uris->trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    QFile oldest(path(records[0].posterFileName()));
    ASSERT_TRUE(oldest.open(QIODevice::ReadOnly));
    const QByteArray oldestBytes = oldest.readAll();
    // The clipboard may name a copy elsewhere, so the files are compared by content and not by
    // path. Each line is trimmed because a URI list ends its lines with a carriage return as well.
    QFile first(QUrl::fromEncoded(lines[0].trimmed()).toLocalFile());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), oldestBytes);
    EXPECT_EQ(m_clipboard->read(QStringLiteral("image/png")), std::optional<QByteArray>(oldestBytes))
        << "programs that paste a picture get the oldest";
    EXPECT_EQ(status(), "已复制全部 3 张图片的文件 · 粘贴图像时只有第一张");
}

} // namespace
} // namespace vq::shelf
