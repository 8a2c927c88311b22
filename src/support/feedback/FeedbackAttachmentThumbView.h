#pragma once

#include "support/feedback/BugFeedbackAttachment.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace vq::support {

class FeedbackThumbRemoveButton;

// One attached screenshot in the tray: its picture, a size badge and a remove button.
class FeedbackAttachmentThumbView final : public QWidget {
    Q_OBJECT
public:
    FeedbackAttachmentThumbView(const BugFeedbackAttachment& attachment, bool dark, QWidget* parent = nullptr);

    QUuid attachmentID() const { return m_id; }
    QString badgeText() const;
    FeedbackThumbRemoveButton* removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QUuid m_id;
    QImage m_thumbnail;
    bool m_dark;
    QLabel* m_badge;
    FeedbackThumbRemoveButton* m_remove;
};

} // namespace vq::support
