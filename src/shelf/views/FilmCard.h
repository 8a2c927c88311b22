#pragma once

#include "shelf/store/FilmRecord.h"
#include "shelf/views/CardGeometry.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

namespace vq::shelf {

class ShelfActionButton;

// One film hanging on the shelf. The card owns no item logic: it shows its record and reports
// every decision through its closures, passing its record. The drawing is plain for now.
class FilmCard : public QAbstractButton {
    Q_OBJECT
public:
    FilmCard(FilmRecord record, QImage thumbnail, int position, QWidget* parent = nullptr);
    ~FilmCard() override;

    const FilmRecord& record() const { return m_record; }
    int position() const { return m_position; }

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

    bool dark = false;
    double windAngle = 0;
    double jiggleAngle = 0;
    double jiggleBobY = 0;
    double jiggleHoverDamp = 1.0;
    bool selected = false;
    bool isDiscarding = false;
    bool suppressHover = false;
    bool isPressedDown = false;
    std::optional<int> comparisonIndex;
    QString comparisonTitle;
    int comparisonCount = 0;
    QRectF restingFrame;
    bool showsRecentBorder = false;

    void setRecentBorderVisible(bool visible);
    void updateRecentBorder() { update(); }
    // Recomputes the hang transform from the wind and jiggle values (left alone while hover is
    // suppressed or the card is pressed).
    void applyHangTransform();
    const QTransform& hangTransform() const { return m_hangTransform; }

    std::function<void(const FilmRecord&)> recall;
    std::function<void(const FilmRecord&)> edit;
    std::function<void(const FilmRecord&)> remove;
    std::function<void(const FilmRecord&)> copyFilm;
    std::function<void(const FilmRecord&)> saveFilm;
    std::function<void(const FilmRecord&)> revealInFinder;
    std::function<void(const FilmRecord&)> convertToPDF;
    std::function<void(const FilmRecord&)> convertPDFToImages;
    std::function<void(const FilmRecord&)> exportPDFAllPages;
    std::function<void(const FilmRecord&)> compareFilm;
    std::function<void(const FilmRecord&)> onLongPressSelect;
    std::function<void()> beginComparison;
    std::function<void(const FilmRecord&)> focus;
    std::function<void(const FilmRecord&, bool)> interaction;
    std::function<std::optional<QUrl>(const FilmRecord&)> exportFilm;
    std::function<void(const FilmRecord&, Qt::DropActions)> dragFinished;
    std::function<QImage()> loadOriginalImage;
    std::function<void()> onBreezeInterrupted;
    std::function<void(const FilmRecord&, bool, double)> onDragStateChanged;

    // The button action: copies the item (also what an accessibility press does).
    void copyAction();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRemoveButton();

    FilmRecord m_record;
    QImage m_thumbnail;
    int m_position = 0;
    bool m_hot = false;
    bool m_selectMode = false;
    ShelfActionButton* m_removeButton = nullptr;
    QTransform m_hangTransform;
};

} // namespace vq::shelf
