#pragma once

#include "editor/inspect/TextSelectionBar.h"
#include "editor/window/EditorModes.h"
#include "inspection/ColorLoupe.h"
#include "inspection/PixelSampler.h"
#include "inspection/RulerOverlay.h"
#include "inspection/TextBlocks.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

class QPushButton;

namespace vq::editor {

class EditorInspectionHost;
class PreviewSurface;

// The editor's inspection modes: the colour picker with its loupe, the text mode (recognition
// in bands off the main thread, drag selection, copy and copy all with the selection bar) and
// the ruler with its overlay. One mode at a time; each stay has its own identifier, and a
// background result (a sampler, recognised text) is applied only while it is still current.
// The sampler of the displayed image is kept across stays. Main thread.
class EditorInspection : public QObject {
    Q_OBJECT
public:
    // The host outlives the modes, or tears them down first.
    EditorInspection(PreviewSurface* surface, EditorInspectionHost& host, QObject* parent = nullptr);
    ~EditorInspection() override;

    InspectionMode mode() const { return m_mode; }
    // The toolbar's picker, text and ruler: enters the mode, or leaves it when it is the active one.
    void enter(InspectionMode mode);
    // Leaves the active mode (the caches stay); refresh rebuilds the toolbar.
    void exit(bool refresh);
    // A different image is shown: the mode is left and the caches go.
    void displayedImageChanged();

    // The picker: the pointer over image pixel p (copy: a press).
    void sampleHoveredColor(bool copy, QPointF p);
    void pointerLeft();
    void copyHoveredColor();
    // The ruler.
    void rulerChanged();
    void copyRulerMeasurement();
    // The text mode.
    void copyAllRecognizedText();
    void copySelectedText();
    void selectAllRecognizedText();
    void dragSelect(const QList<QPointF>& points);
    // The copy command (Ctrl+C, Return) in the active mode.
    void copyInMode();
    void returnInMode();
    // Drops the host and widgets' work when the window closes.
    void teardown();

Q_SIGNALS:
    // A colour picked and a measurement copied (pixels, scale 1); neither after teardown.
    void colorSampled(const inspection::SampleColor& colour);
    void measurementCaptured(double width, double height, double distance, double scale);

public:
    // State read by tests.
    const std::optional<inspection::SampleColor>& hoverColor() const { return m_hoverColor; }
    const QString& recognizedText() const { return m_recognizedText; }
    bool textAnalysisComplete() const { return m_textComplete; }
    const QList<inspection::TextBlock>& textBlocks() const { return m_blocks; }
    const QString& selectedText() const { return m_selection; }
    bool samplerReady() const;
    inspection::ColorLoupe* loupe() const { return m_loupe; }
    inspection::RulerOverlay* rulerOverlay() const { return m_ruler; }
    TextSelectionBar* selectionBar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareSampler();
    void recognize();
    void applyBlocks(QList<inspection::TextBlock> blocks);
    // Lines of the image read so far, while the rest is read.
    void applyPartialBlocks(const QList<inspection::TextBlock>& blocks);
    bool copyString(const QString& text, const QString& confirmation);
    void badge(const QString& key);
    void hideSelectionBar();
    void showSelectionBarAt(QPointF surfacePoint);
    void setSelectAll(bool on);
    void placeLoupe(const inspection::SampleColor& colour, const QImage& grid, QPointF anchor);
    void updateRulerOverlay();
    // The surface's copy controls: copy all in the text mode, the ruler's own copy button.
    void refreshCopyControl();
    QPointF canvasToSurface(QPointF imagePoint) const;
    double uptime() const;
    // The host's, none once torn down (closing then).
    void showBadge(const QString& text, bool failure);
    void refreshToolbar();
    bool closing() const;
    QImage displayed() const;

    QPointer<PreviewSurface> m_surface;
    EditorInspectionHost* m_host;
    InspectionMode m_mode = InspectionMode::none;
    QUuid m_id = QUuid::createUuid();
    std::shared_ptr<std::atomic_bool> m_cancel;
    // The sampler of one image (the image's cache key) and the image it was built from.
    std::optional<qint64> m_pixelKey;
    std::shared_ptr<const inspection::PixelSampler> m_sampler;
    std::optional<inspection::SampleColor> m_hoverColor;
    std::optional<inspection::SampleColor> m_lastHoverColor;
    QString m_recognizedText;
    bool m_textComplete = false;
    QList<inspection::TextBlock> m_blocks;
    // The lines read from the displayed image (its cache key): entering the text mode again on
    // the same image shows them at once instead of reading the image again.
    std::optional<std::pair<qint64, QList<inspection::TextBlock>>> m_textCache;
    QString m_selection;
    bool m_selectAll = false;
    double m_suppressBarUntil = 0;
    // Children of the surface and its canvas, gone with them.
    QPointer<inspection::ColorLoupe> m_loupe;
    QPointer<inspection::RulerOverlay> m_ruler;
    QPointer<TextSelectionBar> m_bar;
};

} // namespace vq::editor
