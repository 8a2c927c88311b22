/*
 * Keeps a snapshot of the document, and on request of the clipboard, so that later changes can be
 * dropped in one step. After record, either forget discards the snapshots or abandon uses them up.
 */
#include "editor/window/AnnotationRestorePoint.h"

#include "editor/EditorLog.h"
#include "foundation/Localized.h"

#include <utility>

namespace vq::editor {

void AnnotationRestorePoint::record(const EditorDocument& document, bool withPasteboard)
{
    m_document = document.snapshot();
    if (withPasteboard) {
        m_pasteboard = foundation::snapshotPasteboard();
    }
}

void AnnotationRestorePoint::forget()
{
    m_document.reset();
    m_pasteboard.reset();
}

AnnotationRestorePoint::Abandoned AnnotationRestorePoint::abandon(EditorDocument& document)
{
    // Both members are emptied before any return, so a second abandon finds nothing to restore.
    const std::optional<DocumentSnapshot> start = std::exchange(m_document, std::nullopt);
    const std::optional<foundation::PasteboardSnapshot> pasteboard = std::exchange(m_pasteboard, std::nullopt);
    // Having no recorded start counts as unchanged: nothing is restored, the clipboard included.
    if (!start || document.unchangedSince(*start)) {
        return {{foundation::localized(QStringLiteral("已退出标注")), false, foundation::FeedbackEvent::toggleOff},
                false};
    }
    document.restore(*start);
    // Absent when no record since the last reset asked for the clipboard.
    if (pasteboard) {
        foundation::restorePasteboard(*pasteboard);
    }
    qCInfo(lcEditor) << "annotation abandoned; the image, history and clipboard went back";
    return {{foundation::localized(QStringLiteral("已放弃本次标注")), false, foundation::FeedbackEvent::undo}, true};
}

} // namespace vq::editor
