#pragma once

#include "shelf/store/FilmRecord.h"
#include "shelf/views/CardDrawing.h"
#include "shelf/views/CardGeometry.h"
#include "shelf/views/CardMotion.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/HiddenPictureRelease.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

namespace vq::shelf {

class ShelfActionButton;

// One film hanging on the shelf. The card owns no item logic: it shows its record and reports
// every decision through its closures, passing its record. CardDrawing paints it.
class FilmCard : public QAbstractButton {
    Q_OBJECT
public:
    FilmCard(FilmRecord record, QImage thumbnail, int position, QWidget* parent = nullptr);
    ~FilmCard() override;

    const FilmRecord& record() const { return m_record; }
    int position() const { return m_position; }
    // A card kept across a rebuild of the row (it is being pressed or dragged) takes its
    // record's current state and its new place.
    void reposition(FilmRecord record, int position);
    // Asked of a card whose record left the shelf while its drag-out ran: the drag keeps its
    // source until it ends, then the card goes.
    void deleteWhenDragEnds() { m_deleteWhenDragEnds = true; }
    bool deletesWhenDragEnds() const { return m_deleteWhenDragEnds; }

    const QImage& thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QImage& thumbnail);
    std::optional<QSizeF> thumbnailSize() const;

    // Pixels per point the card is shown at: its screen's, else the main screen's, at least 1.
    double displayScale() const;
    CardFit thumbnailFitSize(double boxWidth, double boxHeight) const;
    QRectF thumbnailRect() const;
    QRectF targetFrame() const;

    void setHot(bool hot, bool animated);
    bool hot() const { return m_hot; }
    void setSelectMode(bool selectMode);
    bool selectMode() const { return m_selectMode; }

    ShelfActionButton* removeButton() const { return m_removeButton; }

    // The state the shelf keeps on its cards. The setters only store: the caller asks for the
    // transform (applyHangTransform), the frame or the repaint that should follow.
    bool dark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }
    // The idle sway's angle, and the jiggle of select mode.
    double windAngle() const { return m_windAngle; }
    void setWindAngle(double angle) { m_windAngle = angle; }
    double jiggleAngle() const { return m_jiggleAngle; }
    double jiggleBobY() const { return m_jiggleBobY; }
    double jiggleHoverDamp() const { return m_jiggleHoverDamp; }
    void setJiggle(double angle, double bobY, double hoverDamp);
    // The jiggle stops: the card hangs still again (the hover damping stays).
    void stillJiggle();
    // The card the keyboard focus stands on.
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isDiscarding() const { return m_isDiscarding; }
    void setDiscarding(bool discarding) { m_isDiscarding = discarding; }
    // While a drop or the closing up after a discard runs, the card takes no hover.
    bool hoverSuppressed() const { return m_suppressHover; }
    void setHoverSuppressed(bool suppressed) { m_suppressHover = suppressed; }
    bool isPressedDown() const { return m_isPressedDown; }
    void setPressedDown(bool pressed) { m_isPressedDown = pressed; }
    // A drag-out of this card (or of a stack holding it) runs: it draws as a faded ghost.
    bool isDraggingOut() const { return m_isDraggingOut; }
    void setDraggingOut(bool dragging) { m_isDraggingOut = dragging; }
    // The card's place among the images chosen for comparison (from 1; none when not chosen)
    // and how many are chosen; its title follows the place.
    const std::optional<int>& comparisonIndex() const { return m_comparisonIndex; }
    int comparisonCount() const { return m_comparisonCount; }
    QString comparisonTitle() const;
    // True when the place changed.
    bool setComparisonPlace(std::optional<int> index, int count);
    // Where the row lays the card out; empty until the first layout.
    const QRectF& restingFrame() const { return m_restingFrame; }
    void setRestingFrame(const QRectF& frame) { m_restingFrame = frame; }
    bool showsRecentBorder() const { return m_showsRecentBorder; }

    void setRecentBorderVisible(bool visible);
    void updateRecentBorder();
    bool recentBorderTurning() const { return m_sweepTask != 0; }
    double recentBorderTurn() const { return m_sweepTurn; }

    // What the card draws now, and its paper's shadow drawn by the shelf beneath the card.
    CardLook look() const;
    void paintShadow(QPainter& painter) const;
    // Recomputes the hang transform from the wind and jiggle values (left alone while hover is
    // suppressed or the card is pressed).
    void applyHangTransform();
    const QTransform& hangTransform() const { return m_hangTransform; }

    // Short gestures on the clock: the press dip (and its release), the lift when a drag-out
    // starts, the settle when it ends (returned: the item came back) and the arrival swing of a
    // new card. Reduced motion and suppressed hover leave them out.
    void playPress(bool down);
    void playLift();
    void playSettleAnimation(bool returned);
    void playArrivalSwing();
    bool hasMotion(CardMotion::Key key) const;
    // The transform and opacity the card is drawn with now.
    QTransform currentTransform() const;
    double currentOpacity() const;

    // Questions the card asks its owner: the item as a file to drag out (none: the drag fails),
    // and the full picture for the drag's preview.
    using ExportProvider = std::function<std::optional<QUrl>(const FilmRecord&)>;
    using OriginalImageLoader = std::function<QImage()>;
    void setExportProvider(ExportProvider provider) { m_exportProvider = std::move(provider); }
    void setOriginalImageLoader(OriginalImageLoader loader) { m_originalImageLoader = std::move(loader); }
    std::optional<QUrl> exportForDragging() const;
    const OriginalImageLoader& originalImageLoader() const { return m_originalImageLoader; }

    // Whether anybody listens to the long-press selection (unheard, a long press on an image
    // toggles its comparison instead).
    bool hearsSelectionHold() const;

    // The button action: copies the item (also what an accessibility press does).
    void copyAction();

Q_SIGNALS:
    // What the card's gestures and its menu ask for, each with the card's record.
    void recallRequested(const FilmRecord& record);
    void editRequested(const FilmRecord& record);
    void removeRequested(const FilmRecord& record);
    void copyRequested(const FilmRecord& record);
    void saveRequested(const FilmRecord& record);
    void revealRequested(const FilmRecord& record);
    void pdfConversionRequested(const FilmRecord& record);
    void pdfPagesHangRequested(const FilmRecord& record);
    void pdfPagesExportRequested(const FilmRecord& record);
    void comparisonToggled(const FilmRecord& record);
    void selectionHeld(const FilmRecord& record);
    void focused(const FilmRecord& record);
    // A press, a drag or the card's menu began (true) or ended (false).
    void interactionChanged(const FilmRecord& record, bool active);
    // A drag-out ended with the drop's action (none when refused).
    void dragFinished(const FilmRecord& record, Qt::DropActions operation);
    void breezeInterrupted();
    // A drag-out lifted the card off its hanger (true) or let it go (false), with the pluck the
    // cord gets.
    void dragStateChanged(const FilmRecord& record, bool dragging, double pluck);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyRecordTexts();
    void placeRemoveButton();
    CardFit currentFit() const;
    void stopSweep();
    void updateRecentRing();
    void removeMotion(CardMotion::Key key);
    void startGesture(const CardMotion& motion);
    void runMotions();
    void motionStep();

    FilmRecord m_record;
    QImage m_thumbnail;
    int m_position = 0;
    bool m_hot = false;
    bool m_selectMode = false;
    bool m_deleteWhenDragEnds = false;
    bool m_dark = false;
    double m_windAngle = 0;
    double m_jiggleAngle = 0;
    double m_jiggleBobY = 0;
    double m_jiggleHoverDamp = 1.0;
    bool m_selected = false;
    bool m_isDiscarding = false;
    bool m_suppressHover = false;
    bool m_isPressedDown = false;
    bool m_isDraggingOut = false;
    std::optional<int> m_comparisonIndex;
    int m_comparisonCount = 0;
    QRectF m_restingFrame;
    bool m_showsRecentBorder = false;
    ShelfActionButton* m_removeButton = nullptr;
    QTransform m_hangTransform;
    double m_sweepTurn = 0;
    double m_sweepStart = 0;
    quint64 m_sweepTask = 0;
    std::optional<CardMotion> m_pressMotion;
    std::optional<CardMotion> m_arrivalMotion;
    CardPose m_pressPose;
    quint64 m_motionTask = 0;
    // The finished card, drawn again only when what it shows changes.
    CachedPicture m_picture;
    HiddenPictureRelease m_pictureRelease;
    RecentBorderCache m_borderCache;
    ExportProvider m_exportProvider;
    OriginalImageLoader m_originalImageLoader;
};

} // namespace vq::shelf
