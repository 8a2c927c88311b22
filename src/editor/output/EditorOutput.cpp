/*
 * Carries the edited image out of the editor and reports results through the host's badge. An
 * action asks the host whether it may start, then makes its file or card from the document; an
 * exception ends it early, so the success badge comes last. Save as has two halves: saveAs opens a
 * dialog without blocking, and finishSaveAs runs once a file is chosen. The dialog, the last share
 * file and the share popup stay in members between calls, so that a repeated action can reuse or
 * replace them.
 */
#include "editor/output/EditorOutput.h"

#include "editor/EditorDocument.h"
#include "editor/EditorLog.h"
#include "editor/output/CardPresentation.h"
#include "editor/output/ShareFile.h"
#include "editor/output/SharePopup.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "foundation/SaveFolders.h"
#include "foundation/SaveImage.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/PlatformError.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include <QFileDialog>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>

namespace vq::editor {

namespace {

QString screenshotFolderName()
{
    return foundation::saveFolderDisplayName(foundation::standardDefaults(), &foundation::screenshotFolderURL,
                                             QStringLiteral("Screenshots"), QStringLiteral("Vorquell/截图"));
}

// QSaveFile writes to a temporary file and renames it over path in commit, so a failure before
// that leaves a file already at path as it was. A write shorter than data counts as a failure too.
void writeFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        throw platform::PlatformError(platform::kFileErrorDomain, file.error(),
                                      QStringLiteral("Couldn't write \"%1\": %2").arg(path, file.errorString()));
    }
}

} // namespace

EditorOutput::EditorOutput(EditorDocument& document, EditorActionHost& host, QObject* parent)
    : QObject(parent), m_document(document), m_host(host)
{
}

EditorOutput::~EditorOutput()
{
    // The dialog is a child of the host's widget, not of this object, and could outlive it. The
    // QPointer is null once the dialog has closed and deleted itself, which rules out a second
    // delete.
    if (m_dialog) {
        delete m_dialog.data();
    }
}

QWidget* EditorOutput::saveDialog() const
{
    return m_dialog.data();
}

void EditorOutput::setSaveHandler(std::function<QUrl()> save)
{
    m_save = std::move(save);
}

void EditorOutput::setSavedAsHandler(std::function<void(const QUrl&)> savedAs)
{
    m_savedAs = std::move(savedAs);
}

void EditorOutput::save()
{
    // While the host is recognizing, the test stops before finishPendingEdits, so edits under way
    // are not ended for a save that won't happen.
    if (m_host.recognizing() || !m_host.finishPendingEdits()) {
        return;
    }
    QUrl saved;
    try {
        saved = m_save ? m_save() : foundation::saveImageAsPNG(m_document.displayed(), QStringLiteral("Shot"));
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the edit was not saved:" << error.message();
        m_host.showOutcome(foundation::localized(QStringLiteral("保存失败，图片仍保留在预览中")), true);
        return;
    } catch (const platform::PlatformError& error) {
        qCWarning(lcEditor) << "the edit was not saved:" << error.description();
        m_host.showOutcome(foundation::localized(QStringLiteral("保存失败，图片仍保留在预览中")), true);
        return;
    }
    qCInfo(lcEditor).noquote() << kSavedLog << saved.toLocalFile();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::save);
    m_host.showOutcome(foundation::localized(QStringLiteral("已保存到「{0}」"), {screenshotFolderName()}), false);
}

void EditorOutput::saveAs()
{
    if (!m_host.finishPendingEdits()) {
        return;
    }
    QWidget* parent = m_host.dialogParent();
    if (!parent) {
        return;
    }
    // A second call while the dialog is open only brings it forward. The pointer clears itself
    // when WA_DeleteOnClose deletes the dialog, so a later call builds a new one.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(parent, foundation::localized(QStringLiteral("另存为")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({QStringLiteral("PNG (*.png)")});
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->setDirectory(foundation::screenshotFolderURL(foundation::standardDefaults()).toLocalFile());
    dialog->selectFile(QStringLiteral("Vorquell.png"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The editor floats above other windows; the dialog joins its layer so that no part of the
    // editor (its toolbar at the bottom) can cover it, and lies wholly on the editor's screen.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (const QScreen* screen = parent->screen()) {
        const QRect room = screen->availableGeometry().adjusted(8, 8, -8, -8);
        const QSize size = dialog->sizeHint().boundedTo(room.size());
        QRect frame(QPoint(0, 0), size);
        frame.moveCenter(parent->geometry().center());
        // std::clamp needs a lower bound no greater than the upper one, and QRect::right() is left
        // + width - 1. In a room 1904 wide at left 8, right() is 1911; a dialog as wide as the
        // room gives 1911 - 1904 = 7, and max lifts that back to 8. The top edge works the same
        // way.
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - size.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - size.height())));
        dialog->setGeometry(frame);
    }
    connect(dialog, &QFileDialog::fileSelected, this, &EditorOutput::finishSaveAs);
    m_dialog = dialog;
    qCInfo(lcEditor) << "save dialog opened";
    dialog->open();
}

void EditorOutput::finishSaveAs(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    try {
        // The image is read now, not when the dialog opened, so the file holds what the document
        // displays at the moment of the choice. Encoding comes before the target is opened, so its
        // failure leaves path untouched.
        writeFileAtomically(path, foundation::pngData(m_document.displayed()));
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "save as failed:" << error.message();
        m_host.showOutcome(foundation::localized(QStringLiteral("保存失败")), true);
        return;
    } catch (const platform::PlatformError& error) {
        qCWarning(lcEditor) << "save as failed:" << error.description();
        m_host.showOutcome(foundation::localized(QStringLiteral("保存失败")), true);
        return;
    }
    qCInfo(lcEditor).noquote() << kSavedLog << path;
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::save);
    // The file is already written here, so a PirkError from the handler changes only the badge:
    // the copy stays on disk.
    if (m_savedAs) {
        try {
            m_savedAs(QUrl::fromLocalFile(path));
        } catch (const foundation::PirkError& error) {
            qCWarning(lcEditor) << "the saved copy was not recorded:" << error.message();
            m_host.showOutcome(foundation::localized(QStringLiteral("图片已另存，保存状态暂未更新")), true);
            return;
        }
    }
    m_host.showOutcome(foundation::localized(QStringLiteral("已保存")), false);
}

void EditorOutput::share()
{
    if (m_host.recognizing() || !m_host.finishPendingEdits()) {
        return;
    }
    QString written;
    try {
        // Passing the last path lets writeShareFile delete that file before it writes the new one.
        written = writeShareFile(m_document.displayed(), m_shareFile);
    } catch (const foundation::PirkError& error) {
        m_host.showOutcome(error.message(), true);
        return;
    }
    m_shareFile = written;
    // Dismissed by hand first, because the assignment below lets go of the old popup only after
    // the new one has been presented.
    if (m_sharePopup) {
        m_sharePopup->dismiss();
    }
    m_sharePopup = presentSharePopup(
        written, m_host.shareAnchor(),
        vq::foundation::weakly(*this,
                               [](EditorOutput& output, const QString& text, bool failure) {
                                   if (!failure) {
                                       foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
                                   }
                                   output.m_host.showOutcome(text, failure);
                               }),
        {});
}

void EditorOutput::copyCard(CardTheme theme)
{
    if (m_host.recognizing() || theme == CardTheme::none) {
        return;
    }
    QImage card;
    try {
        // Rendering comes before any change to the document's theme or picture, so a throw here
        // leaves both alone. The source is not displayed(), which may hold the card of an earlier
        // call. An 800 by 600 image with 64 pixels on each side gives a card of 928 by 728.
        card = renderCardPresentation(m_document.renderCurrentState(), theme == CardTheme::dark);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the card was not drawn:" << error.message();
        m_host.showOutcome(error.message(), true);
        return;
    }
    m_document.setCardTheme(theme);
    m_host.leaveEditingModes();
    m_document.setDisplayed(card);
    try {
        if (m_document.copiesToPasteboard()) {
            m_document.copyToPasteboard(card);
        }
    } catch (const foundation::PirkError& error) {
        // The card stays shown: save writes it.
        qCWarning(lcEditor) << "the card was not copied:" << error.message();
        m_host.showOutcome(error.message(), true);
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    qCInfo(lcEditor) << "editor copied a card" << card.size();
    m_host.showOutcome(foundation::localized(QStringLiteral("卡片已复制 · 可点保存保留")), false);
}

} // namespace vq::editor
