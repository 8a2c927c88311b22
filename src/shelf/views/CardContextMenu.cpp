/*
 * Builds the right-click menu of a card and runs it as a popup. The rows carry no logic of their
 * own: choosing one emits a signal of the card with its record, and whoever is connected does the
 * work. Opening announces the focus and the start of an interaction, then hands the popup to the
 * card's CardPointer. The dismissed handler announces the end, so each true of interactionChanged
 * is meant to be followed by a false.
 */
#include "shelf/views/CardContextMenu.h"

#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/views/CardPointer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include <QPointer>

namespace vq::shelf {

namespace {

using Request = void (FilmCard::*)(const FilmRecord&);

// Binds a menu row to one of the card's signals through a member pointer. The record is read when
// the row is chosen, not when the menu is built, so a record changed in between is sent in its
// newer state. The key is decoded as UTF-8 because the titles are Chinese; symbol names are plain
// Latin-1.
skin::PirkMenuRow row(FilmCard& card, const char* key, const char* symbol, Request request)
{
    return skin::PirkMenuRow::command(foundation::localized(QString::fromUtf8(key)),
                                      foundation::weakly(card,
                                                         [request](FilmCard& c) {
                                                             Q_EMIT(c.*request)
                                                             (c.record());
                                                         }),
                                      QString::fromLatin1(symbol));
}

} // namespace

skin::PirkMenuRows cardContextMenuRows(FilmCard& card)
{
    // An empty list tells openCardContextMenu to show nothing.
    if (card.selectMode()) {
        return {};
    }
    const FilmRecord& record = card.record();
    const QString kind = record.mediaKind.value_or(QString());
    if (kind == QLatin1String("folder")) {
        return {row(card, foundation::textKey("打开文件夹"), "folder", &FilmCard::recallRequested),
                row(card, foundation::textKey("在访达中显示"), "magnifyingglass", &FilmCard::revealRequested),
                row(card, foundation::textKey("复制文件夹"), "doc.on.doc", &FilmCard::copyRequested),
                row(card, foundation::textKey("丢弃"), "trash", &FilmCard::removeRequested)};
    }
    // Folders have returned above, so this branch serves single files, with the PDF rows and a
    // separator put ahead of the common ones.
    if (record.isFileOrFolder()) {
        skin::PirkMenuRows rows;
        if (record.isPDF()) {
            rows = {row(card, foundation::textKey("PDF 转为图片挂上架"), "photo.on.rectangle.angled",
                        &FilmCard::pdfPagesHangRequested),
                    row(card, foundation::textKey("导出全部页为图片"), "square.and.arrow.down.on.square",
                        &FilmCard::pdfPagesExportRequested),
                    skin::PirkMenuRow::separator()};
        }
        rows += {row(card, foundation::textKey("打开文件"), "arrow.up.forward.app", &FilmCard::recallRequested),
                 row(card, foundation::textKey("在访达中显示"), "folder", &FilmCard::revealRequested),
                 row(card, foundation::textKey("复制文件"), "doc.on.doc", &FilmCard::copyRequested),
                 row(card, foundation::textKey("保存副本"), "square.and.arrow.down", &FilmCard::saveRequested),
                 row(card, foundation::textKey("丢弃"), "trash", &FilmCard::removeRequested)};
        return rows;
    }
    if (kind == QLatin1String("video")) {
        // A missing flag counts as not imported, so such a video gets the wording for a screen
        // recording.
        const bool imported = record.imported.value_or(false);
        skin::PirkMenuRows rows{row(card, imported ? foundation::textKey("播放视频") : foundation::textKey("播放录屏"),
                                    "play.fill", &FilmCard::recallRequested)};
        // Revealing needs a path to point at, so a video with neither a saved copy nor an external
        // source goes without this row.
        if (record.savedFilePath || record.externalSourcePath) {
            rows.append(row(card, foundation::textKey("在访达中显示"), "folder", &FilmCard::revealRequested));
        }
        rows += {row(card, imported ? foundation::textKey("复制视频文件") : foundation::textKey("复制录屏文件"),
                     "doc.on.doc", &FilmCard::copyRequested),
                 row(card, imported ? foundation::textKey("保存这段视频") : foundation::textKey("保存这段录屏"),
                     "square.and.arrow.down", &FilmCard::saveRequested),
                 row(card, foundation::textKey("丢弃"), "trash", &FilmCard::removeRequested)};
        return rows;
    }
    // Whatever is neither folder, file nor video ends here, an absent or unknown media kind
    // included.
    return {row(card, foundation::textKey("预览图片"), "eye", &FilmCard::recallRequested),
            row(card, foundation::textKey("标注图片"), "pencil.tip.crop.circle", &FilmCard::editRequested),
            row(card, foundation::textKey("复制图片"), "doc.on.doc", &FilmCard::copyRequested),
            row(card, foundation::textKey("保存这张图片"), "square.and.arrow.down", &FilmCard::saveRequested),
            row(card, foundation::textKey("转为 PDF"), "doc.richtext", &FilmCard::pdfConversionRequested),
            row(card, foundation::textKey("丢弃这张胶片"), "trash", &FilmCard::removeRequested)};
}

void openCardContextMenu(FilmCard& card)
{
    CardPointer* pointer = CardPointer::of(card);
    if (card.selectMode() || !pointer) {
        return;
    }
    Q_EMIT card.focused(card.record());
    pointer->cancelPendingWork();
    // An earlier popup goes before the new interaction is announced, so that a false sent by its
    // dismissed handler cannot follow the true below and cancel it.
    pointer->dismissContextPopup();
    Q_EMIT card.interactionChanged(card.record(), true);
    skin::PirkMenuRows rows = cardContextMenuRows(card);
    // The rows can be empty only if select mode came on after the check above, for instance in a
    // slot of the signals just emitted. The false then balances the true already sent.
    if (rows.isEmpty()) {
        Q_EMIT card.interactionChanged(card.record(), false);
        return;
    }
    const QPointF anchor = platform::service<platform::Pointer>().state().location;
    auto popup = std::make_unique<skin::PirkPopup>(std::move(rows), !card.dark(), true, nullptr, std::nullopt, anchor);
    // Taken before the unique pointer is moved away; it turns null by itself once the popup is
    // destroyed.
    const QPointer<skin::PirkPopup> dismissed(popup.get());
    // The card is the context object, so the connection ends with it and the captured reference is
    // not used after its destruction.
    QObject::connect(popup.get(), &skin::PirkPopup::dismissed, &card, [&card, dismissed] {
        if (CardPointer* p = CardPointer::of(card)) {
            p->forgetContextPopup(dismissed.data());
        }
        Q_EMIT card.interactionChanged(card.record(), false);
    });
    if (auto* window = qobject_cast<ShelfWindow*>(card.window())) {
        window->clearShelfCursor();
    }
    pointer->presentContextPopup(std::move(popup));
}

} // namespace vq::shelf
