#include "comparison/ComparisonPane.h"

#include "editor/EditorDocument.h"
#include "foundation/Pasteboard.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/output/EditorOutput.h"
#include "editor/tools/MaskRestyle.h"
#include "editor/window/ImageViewport.h"
#include "foundation/BlankPixelImage.h"
#include "foundation/Localized.h"
#include "skin/Fonts.h"

#include <QLabel>

namespace vq::comparison {

// The canvas is made before the viewport that takes it; this rests on the order in which the
// members are declared.
ComparisonPane::ComparisonPane(int index, const QImage& image, QWidget* surface)
    : m_index(index), m_canvas(new editor::ImageCanvas(image)),
      m_viewport(new editor::ImageViewport(m_canvas, surface)), m_label(new QLabel(surface)),
      m_document(std::make_unique<editor::EditorDocument>(image, kPaneHistoryBytes, foundation::copyImageToPasteboard))
{
    // Pane entries carry no smart masks: a history step leaves the user's mask style alone.
    m_document->setRestoresMaskStyle(false);
    m_canvas->setTool(editor::ToolId::view);
    m_overlays = std::make_unique<PaneOverlays>(m_canvas, m_viewport);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(skin::interfaceFont(12, QFont::Medium));
    refreshLabel();
}

ComparisonPane::~ComparisonPane()
{
    // The notes and the output refer to the document: they go first.
    m_notes.reset();
    m_output.reset();
}

const QImage& ComparisonPane::displayed() const
{
    return m_document->displayed();
}

void ComparisonPane::setNotes(std::unique_ptr<editor::EditorNotes> notes)
{
    m_notes = std::move(notes);
}

void ComparisonPane::setOutput(std::unique_ptr<editor::EditorOutput> output)
{
    m_output = std::move(output);
}

void ComparisonPane::showReduced(const QImage& reduced)
{
    if (m_canvas && !reduced.isNull()) {
        m_waiting = true;
        m_canvas->setPresentationBase(reduced);
    }
}

void ComparisonPane::adoptDecoded(const QImage& image)
{
    // A pane that is not waiting keeps its document, so images handed over a second time cannot
    // overwrite edits.
    if (!m_waiting || image.isNull()) {
        return;
    }
    m_waiting = false;
    // The decoded image is the pane's start, not an edit: the owner hears of nothing.
    m_document->rebaseUnreported(image);
    if (m_canvas) {
        m_canvas->setPresentationBase(std::nullopt);
    }
}

bool ComparisonPane::restyleMasks(editor::MaskStyle style, const foundation::MaskColor& colour, bool pushUndo,
                                  bool* redrew)
{
    return editor::redrawMasks(*m_document, m_lastMaskOperation, style, colour, pushUndo, redrew);
}

QString ComparisonPane::labelText() const
{
    const QImage& image = displayed();
    // The index counts from 0 and the label from 1: index 0 with a 1920 × 1080 image reads "图片 1 ·
    // 1920 × 1080".
    return foundation::localized(QStringLiteral("图片 {0} · {1} × {2}"), {m_index + 1, image.width(), image.height()});
}

void ComparisonPane::refreshLabel()
{
    if (m_label) {
        m_label->setText(labelText());
    }
}

double ComparisonPane::magnification() const
{
    return m_viewport ? m_viewport->magnification() : 1;
}

// The magnification at which one image pixel covers one device pixel: a backing scale of 2 gives
// 0.5. Scales up to 1.01 count as 1, which absorbs rounding.
double ComparisonPane::actualPixelMagnification() const
{
    const double scale = m_viewport ? m_viewport->backingScale() : 1;
    return scale > 1.01 ? 1 / scale : 1;
}

void ComparisonPane::fitOwn()
{
    if (m_viewport) {
        m_viewport->fitToWindow();
    }
}

void ComparisonPane::zoomAboutCentre(double magnification)
{
    if (m_viewport) {
        m_viewport->setZoom(magnification, std::nullopt, false);
    }
}

void ComparisonPane::centreOnImage()
{
    if (m_viewport) {
        const editor::ViewportGeometry& geometry = m_viewport->zoomState();
        // How far the middle of the visible part lies from the middle of the image, in image
        // coordinates. It is multiplied by the magnification to become a distance on screen: an
        // offset of (100, 50) at magnification 2 pans by (200, 100).
        const QPointF off = geometry.clipBounds().center() - QRectF(QPointF(), QSizeF(geometry.imageSize())).center();
        m_viewport->panBy(off.x() * geometry.magnification(), off.y() * geometry.magnification());
    }
}

// Goes from the users to the used: the notes stop while the viewport and canvas still exist, then
// the signals are cut, and the document goes last.
void ComparisonPane::teardown()
{
    if (m_notes) {
        m_notes->teardown();
    }
    if (m_viewport) {
        QObject::disconnect(m_viewport, &editor::ImageViewport::zoomed, nullptr, nullptr);
    }
    m_overlays->clear();
    if (m_canvas) {
        m_canvas->teardown();
    }
    QObject::disconnect(m_document.get(), nullptr, nullptr, nullptr);
    m_lastMaskOperation.reset();
    // Every image reference goes, so the memory relief after closing can return it.
    m_output.reset();
    m_notes.reset();
    // A blank image takes the document's place, so document() never dereferences null. The output
    // and the notes, which refer to the old document, are released just before.
    m_document = std::make_unique<editor::EditorDocument>(foundation::blankPixelImage(), kPaneHistoryBytes);
}

} // namespace vq::comparison
