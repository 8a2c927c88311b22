#include "shelf/views/FilmCard.h"

#include "foundation/Localized.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/views/CardPointer.h"
#include "shelf/views/ShelfActionButton.h"
#include "skin/Fonts.h"
#include "skin/Motion.h"

#include <QPainter>
#include <QWindow>

namespace vq::shelf {

FilmCard::FilmCard(FilmRecord record, QImage thumbnail, int position, QWidget* parent)
    : QAbstractButton(parent), m_record(std::move(record)), m_thumbnail(std::move(thumbnail)), m_position(position)
{
    comparisonTitle = localized(QStringLiteral("选作对比"));
    setFocusPolicy(Qt::NoFocus);
    const QString title = cardTitle(m_record, m_position);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(cardHelp(m_record));
    setObjectName(cardIdentifier(m_record));
    setToolTip(title);

    const QString discard = localized(QStringLiteral("丢弃"));
    m_removeButton = new ShelfActionButton(QStringLiteral("trash"), discard, discard, this);
    m_removeButton->resize(26, 26);
    m_removeButton->hide();
    QPointer<FilmCard> self(this);
    m_removeButton->invoke = [self] {
        if (self && self->remove) {
            self->remove(self->m_record);
        }
    };
    connect(this, &QAbstractButton::clicked, this, &FilmCard::copyAction);
    new CardPointer(this);
}

FilmCard::~FilmCard() = default;

void FilmCard::copyAction()
{
    if (copyFilm) {
        copyFilm(m_record);
    }
}

void FilmCard::setThumbnail(const QImage& thumbnail)
{
    m_thumbnail = thumbnail;
    update();
}

std::optional<QSizeF> FilmCard::thumbnailSize() const
{
    if (m_thumbnail.isNull()) {
        return std::nullopt;
    }
    return QSizeF(m_thumbnail.size());
}

double FilmCard::displayScale() const
{
    if (const QWidget* top = window(); top && top->windowHandle() && top->windowHandle()->screen()) {
        return std::max(top->windowHandle()->devicePixelRatio(), 1.0);
    }
    if (const auto main = platform::service<platform::Screens>().mainScreen()) {
        return std::max(main->backingScaleFactor, 1.0);
    }
    return 1.0;
}

CardFit FilmCard::thumbnailFitSize(double boxWidth, double boxHeight) const
{
    return cardThumbnailFit(m_record, thumbnailSize(), displayScale(), boxWidth, boxHeight);
}

QRectF FilmCard::thumbnailRect() const
{
    const bool hovered = m_hot && !m_selectMode && !restingFrame.isEmpty();
    return cardThumbnailRect(m_record, thumbnailSize(), displayScale(), QSizeF(size()), hovered);
}

QRectF FilmCard::targetFrame() const
{
    return cardTargetFrame(restingFrame, m_hot, m_selectMode, reducedMotion());
}

void FilmCard::setHot(bool hot, bool animated)
{
    Q_UNUSED(animated);  // the hover motion comes with the shelf's drawing
    if (hot) {
        if (windAngle != 0) {
            windAngle = 0;
            applyHangTransform();
        }
        if (suppressHover) {
            return;
        }
    }
    if (hot == m_hot) {
        return;
    }
    m_hot = hot;
    m_removeButton->setVisible(m_hot || m_selectMode);
    if (m_hot) {
        raise();
    }
    if (!restingFrame.isEmpty()) {
        setGeometry(targetFrame().toAlignedRect());
    }
    update();
}

void FilmCard::setSelectMode(bool selectMode)
{
    if (selectMode == m_selectMode) {
        return;
    }
    m_selectMode = selectMode;
    m_removeButton->compactMinusStyle = selectMode;
    m_removeButton->setVisible(m_selectMode || m_hot);
    if (!selectMode) {
        jiggleAngle = 0;
        jiggleBobY = 0;
        jiggleHoverDamp = 1.0;
        applyHangTransform();
    }
    if (!restingFrame.isEmpty()) {
        setGeometry(targetFrame().toAlignedRect());
    }
    placeRemoveButton();
    update();
}

void FilmCard::applyHangTransform()
{
    if (suppressHover || isPressedDown) {
        return;
    }
    const QTransform transform = cardHangTransform({thumbnailRect(), m_selectMode, windAngle, jiggleAngle, jiggleBobY});
    if (transform != m_hangTransform) {
        m_hangTransform = transform;
        update();
    }
}

void FilmCard::setRecentBorderVisible(bool visible)
{
    if (visible != showsRecentBorder) {
        showsRecentBorder = visible;
        update();
    }
}

void FilmCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeRemoveButton();
    applyHangTransform();
}

void FilmCard::placeRemoveButton()
{
    const QRectF frame = cardRemoveButtonFrame(thumbnailRect(), QRectF(rect()), m_selectMode);
    m_removeButton->setGeometry(frame.toAlignedRect());
}

void FilmCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_hangTransform);
    const QRectF frame = thumbnailRect();
    const CardFit fit = thumbnailFitSize(frame.width() + 6, std::max(frame.height(), kCardBoxHeight));
    painter.fillRect(frame, dark ? QColor(58, 60, 66) : QColor(255, 255, 255));
    const QRectF image = cardImageRect(frame, fit.imageSize.boundedTo(frame.size()));
    if (!m_thumbnail.isNull()) {
        painter.drawImage(image, m_thumbnail);
    } else {
        painter.setPen(dark ? QColor(200, 204, 212) : QColor(110, 118, 130));
        painter.setFont(interfaceFont(10));
        painter.drawText(frame.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
    const QColor rim = showsRecentBorder ? QColor(10, 132, 255) : (dark ? QColor(255, 255, 255, 70) : QColor(40, 48, 60, 70));
    painter.setPen(QPen(rim, showsRecentBorder ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    if (comparisonIndex) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(10, 132, 255));
        const QRectF badge(frame.left() + 4, frame.top() + 4, 18, 18);
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        painter.setFont(interfaceFont(10, QFont::DemiBold));
        painter.drawText(badge, Qt::AlignCenter, QString::number(*comparisonIndex));
    }
}

} // namespace vq::shelf
