/*
 * Shows one attached screenshot as a fixed-size rounded tile with a size badge at the bottom left
 * and a remove button at the top right. The constructor takes what it needs from the attachment
 * and places both children once; painting then uses the stored thumbnail and the dark flag. A
 * click on the button leaves as a signal carrying the attachment's id, so the list of attachments
 * is changed elsewhere.
 */
#include "support/feedback/FeedbackAttachmentThumbView.h"

#include "skin/Fonts.h"
#include "support/feedback/FeedbackThumbRemoveButton.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vq::support {

FeedbackAttachmentThumbView::FeedbackAttachmentThumbView(const BugFeedbackAttachment& attachment, bool dark,
                                                         QWidget* parent)
    : QWidget(parent), m_id(attachment.id), m_thumbnail(attachment.thumbnail), m_dark(dark)
{
    // Must come first: the positions of the badge and the button are worked out from width() and
    // height().
    setFixedSize(108, 56);
    const qint64 kb = feedbackKilobytes(attachment.data.size());
    setToolTip(QStringLiteral("%1×%2 · %3 KB").arg(attachment.width).arg(attachment.height).arg(kb));

    m_badge = new QLabel(QStringLiteral("%1 KB").arg(kb), this);
    QFont font = skin::interfaceFont(9.5, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    m_badge->setFont(font);
    m_badge->setContentsMargins(4, 1, 4, 1);
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: rgba(255,255,255,245); background: rgba(15,15,15,189);"
                                          " border-radius: 4px; }"));
    // No layout manages the label, so it needs its final size before the move; a badge 16 high
    // lands at y = 56 - 4 - 16 = 36.
    m_badge->adjustSize();
    m_badge->move(4, height() - 4 - m_badge->height());

    m_remove = new FeedbackThumbRemoveButton(this);
    m_remove->move(width() - 3 - m_remove->width(), 3);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_id); });
}

QString FeedbackAttachmentThumbView::badgeText() const
{
    return m_badge->text();
}

void FeedbackAttachmentThumbView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 7, 7);
    painter.setClipPath(clip);
    // Stretches the thumbnail over the whole tile without keeping its proportions.
    painter.drawImage(QRectF(rect()), m_thumbnail);
    painter.setClipping(false);
    QColor border = m_dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    border.setAlphaF(m_dark ? 0.22f : 0.16f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

} // namespace vq::support
