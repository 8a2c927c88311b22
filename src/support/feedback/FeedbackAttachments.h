#pragma once

#include "support/feedback/BugFeedbackAttachment.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

namespace vq::support {

// What a drop or a paste offers the form: files, PNG or TIFF bytes, and text.
struct FeedbackPasteboard {
    QStringList files; // local paths, in order
    QByteArray png;
    QByteArray tiff;
    QString text;

    static FeedbackPasteboard fromMimeData(const QMimeData& mime);
    // The general clipboard as it stands.
    static FeedbackPasteboard fromClipboard();
    // The files that would be taken as images, in order.
    QStringList imageFiles() const;
    // Whether a drop of this would be taken.
    bool hasFeedbackImage() const;
};

// The line under the attachments heading: a notice while one stands, else the count.
struct FeedbackAttachNotice {
    QString text;
    bool error = true;
};

// The screenshots of one report, oldest first, with the notice of the last refusal. Every
// operation runs on the main thread, plays its sound and tells changed.
class FeedbackAttachments {
public:
    FeedbackImageDecoder decoder;
    std::function<void()> changed;

    const QList<BugFeedbackAttachment>& items() const { return m_items; }
    const std::optional<FeedbackAttachNotice>& notice() const { return m_notice; }
    qint64 totalBytes() const;
    QString statusText() const;

    // Each returns what it added; a refusal leaves the list as it was and says why.
    int addFiles(const QStringList& paths);
    bool addData(const QByteArray& bytes);
    bool addImage(const QImage& image);
    bool insert(BugFeedbackAttachment attachment);
    void remove(const QUuid& id);
    // True when the pasteboard was taken as images. Quiet: text or nothing is left alone
    // without a word, so a normal text paste can go on.
    bool attachFrom(const FeedbackPasteboard& pasteboard, bool quiet);

    void showError(BugFeedbackAttachmentError error);
    void showNotice(const QString& text, bool error);

private:
    // The budget of the next image, or the refusal when there is no room.
    std::optional<qint64> roomForAnother();
    bool added(const BugFeedbackAttachment::Result& result);
    void tell();

    QList<BugFeedbackAttachment> m_items;
    std::optional<FeedbackAttachNotice> m_notice;
};

QString feedbackAttachmentErrorText(BugFeedbackAttachmentError error);

} // namespace vq::support
