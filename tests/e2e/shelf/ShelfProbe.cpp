// A small program around the real shelf controller for the end-to-end scripts.
//   vq-shelf-probe prepare FOLDER N     stores N generated captures and prints "poster PATH" each
//   vq-shelf-probe photo PATH           writes a 3000 x 2000 JPEG there, as a camera's photo
//   vq-shelf-probe run FOLDER SHOTS     opens the store, reveals the shelf and prints
//                                       "ready WINDOW", then "card I X Y W H" (screen pixels)
//                                       once every thumbnail has arrived, then "thumbnails ready";
//                                       reads commands from stdin: "save I", "screenshot PATH",
//                                       "status", "quit", "cards" (the card lines again), "tick" (asleep or awake),
//                                       "rows" (each open menu row: "row X Y W H TITLE"), "records", "append" (a
//                                       capture lands), "discard I", "interactions", "index POSTER" (the card that
//                                       shows the film of that poster). A drag over the screen is reported as the shelf
//                                       sees it: "drop-mode 1 X Y W H" (the drop slot, screen pixels) when the shelf
//                                       makes room for it, "drop-mode 0" when it ends, "drop-targeted 1|0" while it is
//                                       over the shelf.
//   vq-shelf-probe run FOLDER SHOTS hidden   the same without revealing: the pointer does it;
//                                       "expanded 1|0" reports the shelf, "open ID" an opened item.
//   vq-shelf-probe droptarget           a small window that takes dropped files: prints
//                                       "target X Y W H", "drag-enter" and "dropped URI...".
//   vq-shelf-probe dragsource FILE...   a small window whose press starts a drag of the files as
//                                       another program would: prints "source X Y W H",
//                                       "drag-start" and "drag-end"; it runs on (the receiver
//                                       reads the dropped data from it) until it is ended.
//   vq-shelf-probe dragsource png FILE  the same with FILE's bytes dragged as image/png.
#include "foundation/Png.h"
#include "foundation/SaveFolders.h"
#include "platform/Preferences.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"

#include "skin/menu/MenuRowButton.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace vq;
using namespace vq::shelf;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QImage capture(int index)
{
    const QColor colours[] = {QColor(46, 196, 182), QColor(63, 100, 232), QColor(232, 92, 54), QColor(245, 188, 92)};
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(colours[index % 4]);
    QPainter painter(&image);
    painter.fillRect(100, 100, 600, 300, Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("sans"), 120));
    painter.drawText(QRect(100, 100, 600, 300), Qt::AlignCenter, QString::number(index + 1));
    return image;
}

int prepare(const QString& folder, int count)
{
    FilmStore store(folder);
    for (int i = 0; i < count; ++i) {
        const QUuid id = store.appendImage(capture(i), false, std::nullopt, referenceDateNow() + i);
        say(QStringLiteral("poster ") + store.filePath(store.record(id)->posterFileName()));
    }
    return 0;
}

// A camera-sized photo: larger than a card many times over, so that its card is read reduced.
int photo(const QString& path)
{
    QImage image = capture(1).scaled(3000, 2000);
    QPainter(&image).fillRect(0, 1600, 3000, 400, QColor(30, 30, 30));
    return image.save(path, "JPEG", 90) ? 0 : 1;
}

// Takes file drops as a file manager would, and says what arrived.
class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("drop target"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls()) {
            say(QStringLiteral("drag-enter"));
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        QStringList uris;
        for (const QUrl& url : event->mimeData()->urls()) {
            uris << QString::fromUtf8(url.toEncoded());
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        say(QStringLiteral("dropped ") + uris.join(u' '));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(240, 240, 200));
        if (!m_announced) {
            // Painted means mapped where the window manager put it.
            m_announced = true;
            const QPoint at = mapToGlobal(QPoint(0, 0));
            say(QStringLiteral("target %1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(width()).arg(height()));
        }
    }

private:
    bool m_announced = false;
};

// Hands out a file by drag and drop, as a file manager would.
class DragSource : public QWidget {
public:
    // png: the first file's bytes go as image/png (a picture dragged out of a browser), not as files.
    DragSource(QStringList files, bool png) : m_files(std::move(files)), m_png(png)
    {
        setWindowTitle(QStringLiteral("drag source"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressedAt = event->position(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressedAt || (event->position() - *m_pressedAt).manhattanLength() < 4) {
            return;
        }
        m_pressedAt.reset();
        auto* mime = new QMimeData;
        if (m_png) {
            QFile file(m_files.first());
            file.open(QIODevice::ReadOnly);
            mime->setData(QStringLiteral("image/png"), file.readAll());
        } else {
            QList<QUrl> urls;
            for (const QString& path : std::as_const(m_files)) {
                urls.append(QUrl::fromLocalFile(path));
            }
            mime->setUrls(urls);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        say(QStringLiteral("drag-start"));
        drag->exec(Qt::CopyAction);
        // The drop's data is read from this program after exec returns: it stays until ended.
        say(QStringLiteral("drag-end"));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(200, 220, 240));
        if (!m_announced) {
            m_announced = true;
            const QPoint at = mapToGlobal(QPoint(0, 0));
            say(QStringLiteral("source %1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(width()).arg(height()));
        }
    }

private:
    QStringList m_files;
    bool m_png = false;
    std::optional<QPointF> m_pressedAt;
    bool m_announced = false;
};

int dragSource(QApplication& app, const QStringList& files, bool png)
{
    DragSource source(files, png);
    source.setGeometry(200, 600, 240, 200);
    source.show();
    return app.exec();
}

int dropTarget(QApplication& app)
{
    DropTarget target;
    target.setGeometry(1500, 600, 300, 240);
    target.show();
    return app.exec();
}

void sayCards(const shelf::FilmShelfController& controller)
{
    const auto& cards = const_cast<shelf::FilmShelfController&>(controller).view().cards();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QRect r = cards[i]->geometry();
        const QPoint global = cards[i]->mapToGlobal(QPoint(0, 0));
        say(QStringLiteral("card %1 %2 %3 %4 %5")
                .arg(i)
                .arg(global.x())
                .arg(global.y())
                .arg(r.width())
                .arg(r.height()));
    }
    const QWidget* handle = const_cast<shelf::FilmShelfController&>(controller).view().handle();
    const QPoint at = handle->mapToGlobal(QPoint(0, 0));
    say(QStringLiteral("handle %1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(handle->width()).arg(handle->height()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("prepare")) {
        return prepare(args[2], args[3].toInt());
    }
    if (args.size() == 3 && args[1] == QStringLiteral("photo")) {
        return photo(args[2]);
    }
    if (args.size() == 2 && args[1] == QStringLiteral("droptarget")) {
        return dropTarget(app);
    }
    if (args.size() >= 3 && args[1] == QStringLiteral("dragsource")) {
        const bool png = args[2] == QStringLiteral("png");
        const QStringList files = args.mid(png ? 3 : 2);
        if (files.isEmpty()) {
            return 2;
        }
        return dragSource(app, files, png);
    }
    const bool hidden = args.size() == 5 && args[4] == QStringLiteral("hidden");
    if ((args.size() != 4 && !hidden) || args[1] != QStringLiteral("run")) {
        std::fprintf(stderr, "usage: vq-shelf-probe prepare FOLDER N | run FOLDER SCREENSHOT-FOLDER\n");
        return 2;
    }
    platform::MemoryPreferences preferences;
    preferences.setValue(foundation::kScreenshotSaveFolderKey, args[3]);
    std::unique_ptr<shelf::FilmShelfController> controller;
    try {
        controller = std::make_unique<shelf::FilmShelfController>(args[2], preferences);
    } catch (const std::exception& error) {
        say(QStringLiteral("error ") + QString::fromUtf8(error.what()));
        return 1;
    }
    QObject::connect(controller.get(), &shelf::FilmShelfController::editRequested,
                     [](const QUuid& id, const shelf::ShelfOpening&) { say(QStringLiteral("edit ") + id.toString()); });
    QObject::connect(controller.get(), &shelf::FilmShelfController::recallRequested,
                     [](const QUuid& id, const shelf::ShelfOpening&) { say(QStringLiteral("open ") + id.toString()); });
    if (!hidden) {
        controller->reveal(3600);
    }
    shelf::ShelfWindow& window = controller->window();
    say(QStringLiteral("ready %1").arg(window.winId()));

    // Report the cards once every picture is in.
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [&] {
        const auto& cards = controller->view().cards();
        for (const shelf::FilmCard* card : cards) {
            if (card->thumbnail().isNull()) {
                return;
            }
        }
        if (!controller->window().isVisible()) {
            return;
        }
        poll->stop();
        sayCards(*controller);
        say(QStringLiteral("thumbnails ready"));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const QString& line : QString::fromUtf8(buffer, int(n)).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            if (words[0] == QStringLiteral("save") && words.size() == 2) {
                const auto& cards = controller->view().cards();
                const int index = words[1].toInt();
                try {
                    say(QStringLiteral("saved ") + controller->saveToDefaultFolder(cards.at(index)->record().id));
                } catch (const std::exception& error) {
                    say(QStringLiteral("save failed ") + QString::fromUtf8(error.what()));
                }
            } else if (words[0] == QStringLiteral("screenshot") && words.size() == 2) {
                window.grab().save(words[1]);
                say(QStringLiteral("screenshot ") + words[1]);
            } else if (words[0] == QStringLiteral("status")) {
                say(QStringLiteral("status ") + controller->view().statusPill()->stringValue());
            } else if (words[0] == QStringLiteral("cards")) {
                sayCards(*controller);
                say(QStringLiteral("cards done"));
            } else if (words[0] == QStringLiteral("tick")) {
                say(controller->pointerTick().isAsleep() ? QStringLiteral("tick asleep")
                                                         : QStringLiteral("tick awake"));
            } else if (words[0] == QStringLiteral("append")) {
                // A capture landing: stored, then the cards rebuilt, as the delivery does.
                const QImage image = capture(int(controller->store().records().size()));
                const QUuid id = controller->store().appendImage(image, false, std::nullopt, referenceDateNow());
                controller->showNewCard(id, makeShelfThumbnail(image));
                say(QStringLiteral("appended %1").arg(controller->store().records().size()));
            } else if (words[0] == QStringLiteral("discard") && words.size() == 2) {
                const auto& cards = controller->view().cards();
                controller->discardUndo().discardRecords({cards.at(words[1].toInt())->record().id});
                say(QStringLiteral("discarded %1").arg(controller->store().records().size()));
            } else if (words[0] == QStringLiteral("index") && words.size() == 2) {
                // Cards move as films land: the scripts name a film by its poster, not its place.
                const QString poster = QFileInfo(words[1]).fileName();
                const auto& cards = controller->view().cards();
                qsizetype found = -1;
                for (qsizetype i = 0; i < cards.size(); ++i) {
                    if (cards[i]->record().posterFileName() == poster) {
                        found = i;
                    }
                }
                say(QStringLiteral("index %1").arg(found));
            } else if (words[0] == QStringLiteral("interactions")) {
                say(QStringLiteral("interactions %1").arg(controller->interactionCount()));
            } else if (words[0] == QStringLiteral("records")) {
                say(QStringLiteral("records %1").arg(controller->store().records().size()));
            } else if (words[0] == QStringLiteral("rows")) {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (!top->isVisible()) {
                        continue;
                    }
                    for (const skin::MenuRowButton* row : top->findChildren<skin::MenuRowButton*>()) {
                        const QPoint at = row->mapToGlobal(QPoint(0, 0));
                        say(QStringLiteral("row %1 %2 %3 %4 %5")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(row->width())
                                .arg(row->height())
                                .arg(row->row().title));
                    }
                }
                say(QStringLiteral("rows done"));
            } else if (words[0] == QStringLiteral("quit")) {
                app.quit();
            }
        }
    });
    QTimer statusWatch;
    QString lastStatus;
    QString lastDropMode = QStringLiteral("drop-mode 0");
    bool lastTargeted = false;
    QObject::connect(&statusWatch, &QTimer::timeout, [&] {
        shelf::FilmShelfView& view = controller->view();
        const QString status = view.statusPill()->stringValue();
        if (status != lastStatus) {
            lastStatus = status;
            say(QStringLiteral("status ") + status);
        }
        // Where a drag should go: the slot, once the panel has taken its drop size on screen.
        QString dropMode = QStringLiteral("drop-mode 0");
        if (view.acceptingDrop() && controller->window().isVisible() && !view.collapsed()) {
            if (const auto slot = view.incomingSlotRect(view.width())) {
                const QRect r = slot->toAlignedRect();
                const QPoint at = view.mapToGlobal(r.topLeft());
                dropMode =
                    QStringLiteral("drop-mode 1 %1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(r.width()).arg(r.height());
            }
        }
        if (dropMode != lastDropMode) {
            lastDropMode = dropMode;
            say(dropMode);
        }
        if (view.dropTargeted() != lastTargeted) {
            lastTargeted = view.dropTargeted();
            say(QStringLiteral("drop-targeted %1").arg(lastTargeted ? 1 : 0));
        }
    });
    // Hidden, the probe itself stays quiet until the pointer reveals the shelf, so that the idle
    // benchmark measures the shelf alone.
    QObject::connect(controller.get(), &shelf::FilmShelfController::expandedChanged, [&](bool expanded) {
        say(QStringLiteral("expanded %1").arg(expanded ? 1 : 0));
        if (expanded && !statusWatch.isActive()) {
            poll->start(20);
            statusWatch.start(20);
        }
    });
    if (!hidden) {
        poll->start(20);
        statusWatch.start(20);
    }
    const int code = app.exec();
    controller.reset();
    return code;
}
