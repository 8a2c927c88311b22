/*
 * Runs three exclusive inspection modes over the editor's image: a colour picker, selection of
 * recognised text and a ruler. enter() first leaves the old mode through exit(), which gives m_id
 * a new value and raises the cancel flag; work started off the main thread carries the id it began
 * with, and its result is dropped when that id, the mode or the host no longer fits. Pointer
 * positions arrive in image pixels and are mapped back through the canvas's image rectangle to
 * place the loupe, the selection bar and the ruler. Badges and toolbar refreshes go out through
 * the host, which teardown() detaches.
 */
#include "editor/inspect/EditorInspection.h"

#include "editor/EditorLog.h"
#include "editor/SensitiveText.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/inspect/EditorInspectionHost.h"
#include "editor/inspect/TextSelectionBar.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/OffMain.h"
#include "foundation/PirkError.h"
#include "foundation/Weakly.h"
#include "inspection/ColorLoupe.h"
#include "inspection/MeasurementText.h"
#include "inspection/RulerOverlay.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/PlatformError.h"
#include "platform/Services.h"
#include "platform/TextRecognizer.h"
#include "skin/AlphaFade.h"
#include "skin/toolbar/PillBar.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <variant>

namespace vq::editor {

namespace {

// Added to the clock's uptime to form m_suppressBarUntil: a copy at uptime 100 stores 100.35, a
// select-all 100.25. exit() and a left press in the text mode set it back to 0.
constexpr double kCopySuppress = 0.35;
constexpr double kSelectAllSuppress = 0.25;
constexpr double kBarFadeSeconds = 0.12;

// The part of the image the view shows, in the image's pixels (none without a view).
QRect visibleImageRect(const PreviewSurface* surface)
{
    const ImageCanvas* canvas = surface ? surface->canvas() : nullptr;
    if (!canvas) {
        return {};
    }
    // imagePoint() clamps to the image, so a canvas larger than the shown image yields the image's
    // own corners here, not points outside it.
    const QPointF from = canvas->imagePoint(QPointF(0, 0));
    const QPointF to = canvas->imagePoint(QPointF(canvas->width(), canvas->height()));
    // Rounds outward so that partly visible pixels count: a span from 10.4 to 50.2 becomes 10 to
    // 51.
    return QRectF(from, to).toAlignedRect();
}

} // namespace

// The loupe and the selection bar are created on the surface, because they are placed in its
// coordinates; the ruler is created on the canvas, because it covers exactly the canvas's area.
// The surface's and canvas's signals stay connected whatever the mode, so the copy and ruler
// handlers check m_mode themselves.
EditorInspection::EditorInspection(PreviewSurface* surface, EditorInspectionHost& host, QObject* parent)
    : QObject(parent), m_surface(surface), m_host(&host), m_loupe(new inspection::ColorLoupe(surface)),
      m_ruler(new inspection::RulerOverlay(surface->canvas())), m_bar(new TextSelectionBar(surface))
{
    connect(m_bar, &TextSelectionBar::copySelectedClicked, this, &EditorInspection::copySelectedText);
    connect(m_bar, &TextSelectionBar::copyAllClicked, this, &EditorInspection::copyAllRecognizedText);
    connect(surface, &PreviewSurface::copyTextClicked, this, [this] {
        if (m_mode == InspectionMode::text) {
            copyAllRecognizedText();
        }
    });
    connect(surface, &PreviewSurface::rulerCopyClicked, this, [this] {
        if (m_mode == InspectionMode::ruler) {
            copyRulerMeasurement();
        }
    });
    // A finished drag is a measurement for the island, copied or not.
    connect(surface->canvas(), &ImageCanvas::rulerCommitted, this, [this](QPointF start, QPointF end) {
        const double w = std::abs(end.x() - start.x()), h = std::abs(end.y() - start.y());
        // One side of at least a pixel is enough: a level drag of 5 by 0 counts, while a click
        // that slipped by 0.4 by 0.6 does not.
        if (m_mode == InspectionMode::ruler && (w >= 1 || h >= 1)) {
            Q_EMIT measurementCaptured(w, h, std::hypot(w, h), 1);
        }
    });
    // A zoom or scroll leaves the bar's anchor behind: the bar goes until the next selection.
    connect(surface->canvas(), &ImageCanvas::imageRectChanged, this, [this] {
        if (!m_bar->isHidden()) {
            hideSelectionBar();
        }
    });
    // The canvas's own paint (zoom, scroll, resize) moves the ruler with the image; a press in
    // the text mode hides the selection bar.
    surface->canvas()->installEventFilter(this);
    // The text mode's models load on its first use, never for an editor that does not read text.
}

EditorInspection::~EditorInspection()
{
    // Work off the main thread holds its own reference to the flag, so it can still read it after
    // this object has gone and stop early.
    if (m_cancel) {
        m_cancel->store(true);
    }
}

double EditorInspection::uptime() const
{
    return platform::service<platform::Clock>().uptime();
}

void EditorInspection::showBadge(const QString& text, bool failure)
{
    if (m_host) {
        m_host->inspectionBadge(text, failure);
    }
}

void EditorInspection::refreshToolbar()
{
    if (m_host) {
        m_host->inspectionChanged();
    }
}

bool EditorInspection::closing() const
{
    // A missing host counts as closing, so results that arrive after teardown() are dropped by the
    // same test as those of a closing window.
    return !m_host || m_host->inspectionClosing();
}

QImage EditorInspection::displayed() const
{
    return m_host ? m_host->inspectedImage() : QImage();
}

bool EditorInspection::samplerReady() const
{
    // The sampler is tied to the cache key of the image it was built from. QImage changes that key
    // when its pixels are altered, so a sampler of an earlier image state is not used for the
    // current one.
    return m_sampler && m_pixelKey && *m_pixelKey == displayed().cacheKey();
}

void EditorInspection::badge(const QString& key)
{
    showBadge(foundation::localized(key), false);
}

// Entering the mode that is already on switches it off, so one button or shortcut can serve as a
// toggle. Entering none is a plain exit, without the sound and badge of the toggle.
void EditorInspection::enter(InspectionMode mode)
{
    if (mode == InspectionMode::none) {
        exit(true);
        return;
    }
    if (mode == m_mode) {
        exit(true);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
        badge(QStringLiteral("已退出工具"));
        return;
    }
    // Must come before m_mode is set, since exit() resets it to none, and before any work starts,
    // since it renews the id which that work captures. No toolbar refresh is asked for here
    // because one follows as soon as the new mode is in place.
    exit(false);
    m_mode = mode;
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toolSelect);
    qCInfo(lcEditor) << "editor inspection mode" << int(mode);
    refreshToolbar();
    switch (mode) {
    case InspectionMode::picker:
        badge(QStringLiteral("移动查看颜色 · 点击复制色号 · Esc 退出"));
        // exit() keeps the sampler, so coming back to the picker on an unchanged image needs no
        // second build.
        if (!samplerReady()) {
            prepareSampler();
        }
        break;
    case InspectionMode::text:
        refreshCopyControl();
        badge(QStringLiteral("正在识别图片文字…"));
        recognize();
        break;
    case InspectionMode::ruler:
        refreshCopyControl();
        updateRulerOverlay();
        break;
    case InspectionMode::none:
        break;
    }
}

// Returns to the state without a mode, and may be called when none is active. The sampler and the
// text cache survive, so a mode can be re-entered cheaply. Pass false when the caller refreshes
// the toolbar itself or wants no refresh.
void EditorInspection::exit(bool refresh)
{
    const bool wasActive = m_mode != InspectionMode::none;
    // Invalidates everything under way: completions compare the id they captured with this one.
    // The cancel flag below additionally lets a running recognition stop early, where the id alone
    // would only discard its result.
    m_id = QUuid::createUuid();
    if (m_cancel) {
        m_cancel->store(true);
        m_cancel.reset();
    }
    m_suppressBarUntil = 0;
    m_mode = InspectionMode::none;
    m_hoverColor.reset();
    m_lastHoverColor.reset();
    m_recognizedText.clear();
    m_textComplete = false;
    m_blocks.clear();
    m_selection.clear();
    m_selectAll = false;
    // The bar, ruler and loupe are touched only while the surface exists. The mode and the
    // recognised text are already reset at this point, so refreshCopyControl() sees the state
    // without a mode and hides the copy button.
    if (m_surface) {
        hideSelectionBar();
        refreshCopyControl();
        ImageCanvas* canvas = m_surface->canvas();
        canvas->setTextBlocks({}, false);
        // Points are cleared only when an inspection mode was on; otherwise they may be the
        // unfinished gesture of another tool, which a redundant exit must not wipe.
        if (wasActive && !canvas->points().isEmpty()) {
            canvas->setPoints({});
        }
        m_ruler->hide();
        m_loupe->hide();
    }
    if (refresh) {
        refreshToolbar();
    }
}

// Ends the mode, since hover colours, text boxes and ruler points belong to the old image. The
// text cache is kept: it is looked up by cache key, so showing the same image again can still use
// it.
void EditorInspection::displayedImageChanged()
{
    exit(false);
    m_sampler.reset();
    m_pixelKey.reset();
}

// The picker ---------------------------------------------------------------------------------

void EditorInspection::prepareSampler()
{
    // Builds the sampler off the main thread from a QImage held by value; the copy shares its
    // pixels, and a later change to the displayed image detaches from it. The worker uses only
    // that copy and returns either the sampler or an error message, so no member is touched there.
    const QImage image = displayed();
    const QUuid id = m_id;
    using Built = std::variant<std::shared_ptr<const inspection::PixelSampler>, QString>;
    foundation::runOffMain(
        this,
        [image]() -> Built {
            try {
                return std::make_shared<const inspection::PixelSampler>(inspection::PixelSampler::fromImage(image));
            } catch (const foundation::PirkError& error) {
                return error.message();
            }
        },
        [this, id, key = image.cacheKey()](Built built) {
            // The user may have left the picker, or left and re-entered it, while the build ran.
            // In the second case the mode matches again and only the id tells the old run from the
            // new one.
            if (closing() || m_id != id || m_mode != InspectionMode::picker) {
                qCDebug(lcEditor) << "dropped a late colour sampler";
                return;
            }
            if (auto* message = std::get_if<QString>(&built)) {
                qCWarning(lcEditor).noquote() << "colour sampler not built:" << *message;
                showBadge(foundation::localized(QStringLiteral("无法准备取色图片")), true);
                exit(true);
                return;
            }
            m_sampler = std::get<std::shared_ptr<const inspection::PixelSampler>>(built);
            // The key was taken when the build started, so it names the image that was actually
            // sampled.
            m_pixelKey = key;
            qCInfo(lcEditor) << "editor colour sampler ready";
        });
}

// Maps image pixels to surface coordinates by way of the canvas. With an image 200 wide shown from
// x = 10 at width 400, pixel 50 lands at canvas x = 10 + 400 * 50 / 200 = 110, and mapTo() then
// adds the canvas's offset in the surface. An empty image maps to the rectangle's corner instead
// of dividing by zero.
QPointF EditorInspection::canvasToSurface(QPointF p) const
{
    ImageCanvas* canvas = m_surface->canvas();
    const QRectF r = canvas->imageRect();
    const QSizeF size = canvas->image().size();
    const QPointF c(r.left() + (size.width() > 0 ? r.width() * p.x() / size.width() : 0),
                    r.top() + (size.height() > 0 ? r.height() * p.y() / size.height() : 0));
    return canvas->mapTo(m_surface.data(), c);
}

void EditorInspection::placeLoupe(const inspection::SampleColor& colour, const QImage& grid, QPointF anchor)
{
    const QRectF viewport = m_surface->viewport()->geometry();
    // A viewport lower than 192 gives too little room, so the loupe may use most of the surface
    // instead: a 600 by 300 surface gives an area of 584 by 222 from (8, 8), which leaves the
    // lowest 70 free.
    const QRectF area =
        viewport.height() < 192 ? QRectF(8, 8, m_surface->width() - 16, m_surface->height() - 78) : viewport;
    // The size has to be settled first, because the origin is computed from it.
    m_loupe->fitSize(area.width() - 8, area.height() - 8);
    m_loupe->move(inspection::editorLoupeOrigin(anchor, m_loupe->size(), area).toPoint());
    m_loupe->setSample(colour, grid);
    m_loupe->show();
    m_loupe->raise();
}

// Serves both hover and click; copy is true for a click. A hover over the image updates the loupe
// and the remembered colours, and a click also copies the hex string. colorSampled goes out only
// when the clipboard took it.
void EditorInspection::sampleHoveredColor(bool copy, QPointF p)
{
    if (m_mode != InspectionMode::picker || !m_surface) {
        return;
    }
    if (!samplerReady()) {
        // Only a click is answered while the sampler is being built; a badge for each pointer move
        // would repeat without end.
        if (copy) {
            badge(QStringLiteral("正在准备吸色，请稍候"));
        }
        return;
    }
    const std::optional<inspection::SampleColor> c = m_sampler->color(p.x(), p.y());
    // No colour at this point: the loupe goes and the current colour is dropped, but
    // m_lastHoverColor stays for copyHoveredColor().
    if (!c) {
        m_loupe->hide();
        m_hoverColor.reset();
        return;
    }
    m_hoverColor = c;
    m_lastHoverColor = c;
    placeLoupe(*c, m_sampler->grid(p.x(), p.y()), canvasToSurface(p));
    if (copy) {
        const QString hex = c->hexString();
        if (copyString(hex, foundation::localized(QStringLiteral("已复制 ")) + hex)) {
            Q_EMIT colorSampled(*c);
        }
    }
}

void EditorInspection::pointerLeft()
{
    m_hoverColor.reset();
    m_loupe->hide();
}

void EditorInspection::copyHoveredColor()
{
    // The last colour stands in once the pointer has left the image, so copying by keyboard still
    // works then. exit() clears both, so a colour never carries over from an earlier picker
    // session.
    const std::optional<inspection::SampleColor> c = m_hoverColor ? m_hoverColor : m_lastHoverColor;
    if (!c) {
        badge(QStringLiteral("把光标移到图片上，再点击取色"));
        return;
    }
    const QString hex = c->hexString();
    if (copyString(hex, foundation::localized(QStringLiteral("已复制 ")) + hex)) {
        Q_EMIT colorSampled(*c);
    }
}

// Shared by the colour and text copies: writes UTF-8 plain text and reports the outcome by badge.
// The result tells callers whether to announce the copy. Only the length is logged, never the text
// itself.
bool EditorInspection::copyString(const QString& text, const QString& confirmation)
{
    auto& clipboard = platform::service<platform::Clipboard>();
    clipboard.clear();
    if (!clipboard.write(QStringLiteral("text/plain"), text.toUtf8())) {
        qCWarning(lcEditor) << "text not copied: the clipboard refused";
        showBadge(foundation::localized(QStringLiteral("复制失败，请重试")), true);
        return false;
    }
    qCInfo(lcEditor).noquote() << "editor copied text" << text.size() << "characters";
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    showBadge(confirmation, false);
    return true;
}

// The ruler ----------------------------------------------------------------------------------

void EditorInspection::refreshCopyControl()
{
    // Brings the surface's copy buttons in line with the mode. The ruler's button needs two
    // points, a start and an end; the text button shows only in the text mode and is enabled once
    // the whole image has given some text, as partial results leave m_recognizedText empty. The
    // layout is redone last because buttons may have appeared or gone.
    QPushButton* button = m_surface ? m_surface->copyText() : nullptr;
    if (!button) {
        return;
    }
    if (m_surface->rulerActive() != (m_mode == InspectionMode::ruler)) {
        m_surface->setRulerMode(m_mode == InspectionMode::ruler);
    }
    m_surface->rulerCopy()->setEnabled(m_surface->canvas()->points().size() >= 2);
    if (m_mode == InspectionMode::text) {
        button->setText(foundation::localized(QStringLiteral("复制全部")));
        button->setEnabled(!m_recognizedText.isEmpty());
        button->show();
    } else {
        button->setText(foundation::localized(QStringLiteral("复制全部")));
        button->setEnabled(true);
        button->hide();
    }
    m_surface->layoutNow();
}

// To be called when the ruler's points change; outside the ruler mode it does nothing, so other
// uses of the canvas's points do not disturb the overlay.
void EditorInspection::rulerChanged()
{
    if (m_mode != InspectionMode::ruler || !m_surface) {
        return;
    }
    // Other points: the copy button says "copy" again.
    m_surface->resetRulerCopy();
    m_surface->rulerCopy()->setEnabled(m_surface->canvas()->points().size() >= 2);
    updateRulerOverlay();
}

// Called both when the points change and on each canvas paint in the ruler mode, so zooming or
// scrolling moves the line. The measurement stays in image pixels and only the end points are
// converted to the view, so zooming does not change the numbers.
void EditorInspection::updateRulerOverlay()
{
    ImageCanvas* canvas = m_surface->canvas();
    const QList<QPointF>& points = canvas->points();
    if (m_mode != InspectionMode::ruler || points.size() < 2) {
        m_ruler->hide();
        return;
    }
    const QRectF r = canvas->imageRect();
    const QSizeF size = canvas->image().size();
    const auto toView = [&](QPointF p) {
        return QPointF(r.left() + (size.width() > 0 ? r.width() * p.x() / size.width() : 0),
                       r.top() + (size.height() > 0 ? r.height() * p.y() / size.height() : 0));
    };
    const QPointF p = points.first(), q = points.last();
    const double w = std::abs(q.x() - p.x()), h = std::abs(q.y() - p.y());
    const std::optional<QPointF> a = toView(p), b = toView(q);
    const inspection::RulerMeasurement m{w, h, std::hypot(w, h)};
    if (m_ruler->geometry() != canvas->rect()) {
        m_ruler->setGeometry(canvas->rect());
    }
    // The guard matters because this runs from the canvas's paint event: updating the overlay can
    // repaint the canvas beneath it, which would call this again and keep both repainting. The
    // hidden check brings the ruler back even when its points are the same as before.
    if (m_ruler->a != a || m_ruler->b != b || m_ruler->measurement != m || m_ruler->isHidden()) {
        m_ruler->a = a;
        m_ruler->b = b;
        m_ruler->measurement = m;
        m_ruler->show();
        m_ruler->raise();
        m_ruler->update();
    }
}

void EditorInspection::copyRulerMeasurement()
{
    if (!m_surface) {
        return;
    }
    const QList<QPointF>& points = m_surface->canvas()->points();
    if (points.size() < 2) {
        badge(QStringLiteral("先在图片上拖动测量"));
        return;
    }
    const QPointF p = points.first(), q = points.last();
    // Sides without sign, so the drag direction does not matter: from (13, 14) to (10, 10) gives 3
    // by 4 with a diagonal of 5.
    const double w = std::abs(q.x() - p.x()), h = std::abs(q.y() - p.y()), d = std::hypot(w, h);
    auto& clipboard = platform::service<platform::Clipboard>();
    clipboard.clear();
    if (!clipboard.write(QStringLiteral("text/plain"), inspection::measurementClipboardText(w, h, d).toUtf8())) {
        showBadge(foundation::localized(QStringLiteral("复制失败，请重试")), true);
        return;
    }
    qCInfo(lcEditor).noquote() << "editor copied the measurement" << inspection::measurementSummaryText(w, h, d);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    m_surface->flashMeasurementCopied();
    Q_EMIT measurementCaptured(w, h, d, 1);
}

// The text mode ------------------------------------------------------------------------------

void EditorInspection::recognize()
{
    // Shows the text of the displayed image, from the cache if that image was the last one read,
    // otherwise by recognition off the main thread. Results come in two ways: partial lines that
    // can be selected at once, and the final list that also enables copying everything. A failure
    // is not cached, so entering the mode again retries.
    const QImage image = displayed();
    if (m_textCache && !image.isNull() && m_textCache->first == image.cacheKey()) {
        qCDebug(lcEditor) << "text mode: the displayed image was read before";
        applyBlocks(m_textCache->second);
        return;
    }
    const QUuid id = m_id;
    // Each run gets its own flag, shared by the worker, the partial results and the completion.
    // m_cancel refers to the latest run only, so raising it cannot stop a later one.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    auto recognizer = platform::sharedService<platform::TextRecognizer>();
    const QStringList languages = recognitionLanguages();
    // The lines a person sees are read first.
    const QRect visible = visibleImageRect(m_surface);
    qCDebug(lcEditor) << "text mode: reading" << visible << "of" << image.size() << "first";
    using Read = std::variant<QList<inspection::TextBlock>, QString>;
    // The lines of each part of the image become selectable as it is read; the first part is
    // there long before the whole image is. They are posted to the application (it outlives this
    // object) and reach this object only while it lives.
    const auto applyPart = vq::foundation::weakly(
        *this, [id, cancel](EditorInspection& inspection, const QList<inspection::TextBlock>& blocks) {
            // Checked again here although partRead checked before posting, as the mode may have
            // ended while the call was queued. The m_textComplete test keeps a late part from
            // replacing the finished list.
            if (cancel->load() || inspection.closing() || inspection.m_id != id
                || inspection.m_mode != InspectionMode::text || inspection.m_textComplete) {
                qCDebug(lcEditor) << "dropped late recognised lines";
                return;
            }
            inspection.applyPartialBlocks(blocks);
        });
    auto partRead = [applyPart, cancel](const QList<inspection::TextBlock>& blocks) {
        if (cancel->load()) {
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [applyPart, blocks] { applyPart(blocks); }, Qt::QueuedConnection);
    };
    foundation::runOffMain(
        this,
        [image, recognizer, languages, cancel, partRead, visible]() -> Read {
            try {
                return inspection::recognizeTextBlocks(
                    image, *recognizer, languages, [cancel] { return cancel->load(); }, partRead, visible);
            } catch (const platform::PlatformError& error) {
                return error.description();
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        },
        [this, id, cancel, key = image.cacheKey()](Read read) {
            if (cancel->load() || closing() || m_id != id || m_mode != InspectionMode::text) {
                qCDebug(lcEditor) << "dropped a late text recognition";
                return;
            }
            if (auto* message = std::get_if<QString>(&read)) {
                qCWarning(lcEditor).noquote() << "text recognition failed:" << *message;
                showBadge(foundation::localized(QStringLiteral("文字识别失败，请重试")), true);
                exit(true);
                return;
            }
            auto& blocks = std::get<QList<inspection::TextBlock>>(read);
            // The cache takes its copy before the list is moved into applyBlocks(). An image
            // without text is cached as well, with an empty list, and is not read again.
            m_textCache = std::make_pair(key, blocks);
            applyBlocks(std::move(blocks));
        });
}

void EditorInspection::applyPartialBlocks(const QList<inspection::TextBlock>& blocks)
{
    // Selecting and copying a selection work on these lines; copying or selecting all waits for
    // the whole image, so that it never takes a part for all.
    m_blocks = blocks;
    QList<QRectF> boxes;
    for (const inspection::TextBlock& block : m_blocks) {
        boxes.append(block.box);
    }
    m_surface->canvas()->setTextBlocks(boxes, false);
    qCInfo(lcEditor) << "editor text lines selectable:" << m_blocks.size() << "while reading goes on";
}

void EditorInspection::applyBlocks(QList<inspection::TextBlock> blocks)
{
    m_blocks = std::move(blocks);
    QStringList texts;
    QList<QRectF> boxes;
    for (const inspection::TextBlock& block : m_blocks) {
        texts.append(block.text);
        boxes.append(block.box);
    }
    // One line per block, in the order delivered. The text and the complete flag are set before
    // refreshCopyControl(), which enables the button from them.
    m_recognizedText = texts.join(QLatin1Char('\n'));
    m_textComplete = true;
    m_surface->canvas()->setTextBlocks(boxes, false);
    refreshCopyControl();
    qCInfo(lcEditor) << "editor recognised" << m_blocks.size() << "text lines";
    badge(m_recognizedText.isEmpty() ? QStringLiteral("未识别到文字")
                                     : QStringLiteral("拖动选取文字后可点复制或复制全部 · Esc 退出"));
}

void EditorInspection::setSelectAll(bool on)
{
    // Without a change the boxes are not handed over again, so a left press in the text mode costs
    // little when not everything was selected.
    if (m_selectAll == on) {
        return;
    }
    m_selectAll = on;
    QList<QRectF> boxes;
    for (const inspection::TextBlock& block : m_blocks) {
        boxes.append(block.box);
    }
    m_surface->canvas()->setTextBlocks(boxes, on);
}

void EditorInspection::hideSelectionBar()
{
    m_bar->clearPillStates();
    m_bar->hide();
    // Sets the alpha to 1 without a fade, so a bar hidden while fading in is not left half
    // transparent.
    skin::animateAlpha(m_bar, 0, 1);
}

void EditorInspection::showSelectionBarAt(QPointF surfacePoint)
{
    if (m_mode != InspectionMode::text) {
        hideSelectionBar();
        return;
    }
    // Read before show(), which would make the bar count as visible and skip the fade.
    const bool wasHidden = m_bar->isHidden();
    m_bar->move(TextSelectionBar::placement(surfacePoint, m_bar->size(), m_surface->viewport()->geometry(),
                                            m_surface->width(), m_surface->pill()->y())
                    .toPoint());
    m_bar->show();
    m_bar->raise();
    if (wasHidden) {
        // A new bar fades in; one moved to another selection does not.
        skin::animateAlpha(m_bar, 0, 0);
        skin::animateAlpha(m_bar, kBarFadeSeconds, 1);
    }
    qCDebug(lcEditor) << "text selection bar at" << m_bar->geometry();
}

void EditorInspection::copyAllRecognizedText()
{
    if (m_recognizedText.isEmpty()) {
        // An empty text has two meanings: after a complete reading there is none, before that it
        // is still being read. m_textComplete picks the message, here and in the other text
        // actions.
        badge(m_textComplete ? QStringLiteral("未识别到文字") : QStringLiteral("正在识别文字，请稍候"));
        return;
    }
    m_suppressBarUntil = uptime() + kCopySuppress;
    hideSelectionBar();
    // The whole text also becomes the selection, so a following copySelectedText() copies it all.
    m_selection = m_recognizedText;
    setSelectAll(true);
    copyString(m_recognizedText, foundation::localized(QStringLiteral("已复制全部文字")));
}

void EditorInspection::copySelectedText()
{
    if (!m_selection.isEmpty()) {
        m_suppressBarUntil = uptime() + kCopySuppress;
        hideSelectionBar();
        copyString(m_selection, foundation::localized(QStringLiteral("已复制所选文字")));
        return;
    }
    badge(!m_recognizedText.isEmpty() ? QStringLiteral("请先选中文字 · 全文请点复制全部")
              : m_textComplete        ? QStringLiteral("未识别到文字")
                                      : QStringLiteral("正在识别文字，请稍候"));
}

void EditorInspection::selectAllRecognizedText()
{
    if (m_recognizedText.isEmpty()) {
        badge(m_textComplete ? QStringLiteral("未识别到文字") : QStringLiteral("正在识别文字，请稍候"));
        return;
    }
    m_suppressBarUntil = uptime() + kSelectAllSuppress;
    m_selection = m_recognizedText;
    setSelectAll(true);
    // Blocks may hold only spaces: the text is then not empty and gets selected, but no bar is
    // offered for it.
    if (m_selection.trimmed().isEmpty()) {
        return;
    }
    const QRectF viewport = m_surface->viewport()->geometry();
    // There is no drag to anchor the bar to, so it goes near the top centre: a viewport from y =
    // 100 with its centre at x = 300 gives (300, 154).
    showSelectionBarAt(QPointF(viewport.center().x(), viewport.top() + 54));
}

void EditorInspection::dragSelect(const QList<QPointF>& points)
{
    if (m_mode != InspectionMode::text || points.size() < 2) {
        return;
    }
    const QPointF p = points.first(), q = points.last();
    // Uses the first and last points only and orders them, so dragging in any direction works:
    // (80, 60) to (20, 10) gives a 60 by 50 rectangle at (20, 10). The bar is then anchored below
    // its middle, at image point (50, 60).
    const QRectF rect(QPointF(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                      QSizeF(std::abs(q.x() - p.x()), std::abs(q.y() - p.y())));
    m_selection = textBlocksInRect(m_blocks, rect);
    if (m_selection.isEmpty()) {
        hideSelectionBar();
        badge(QStringLiteral("选区内没有识别到文字"));
        return;
    }
    qCInfo(lcEditor) << "editor text selected" << m_selection.count(QLatin1Char('\n')) + 1 << "lines";
    showSelectionBarAt(canvasToSurface(QPointF(rect.center().x(), rect.bottom())));
}

void EditorInspection::copyInMode()
{
    switch (m_mode) {
    case InspectionMode::picker:
        copyHoveredColor();
        break;
    case InspectionMode::text:
        copySelectedText();
        break;
    case InspectionMode::ruler:
        copyRulerMeasurement();
        break;
    case InspectionMode::none:
        break;
    }
}

// Differs from copyInMode() in the text mode alone: this copies the whole text, the other one the
// selection.
void EditorInspection::returnInMode()
{
    switch (m_mode) {
    case InspectionMode::picker:
        copyHoveredColor();
        break;
    case InspectionMode::text:
        copyAllRecognizedText();
        break;
    case InspectionMode::ruler:
        copyRulerMeasurement();
        break;
    case InspectionMode::none:
        break;
    }
}

// Watches the canvas without consuming anything: the base class's answer is returned, so the
// canvas still paints and still receives the press that starts a selection.
bool EditorInspection::eventFilter(QObject* watched, QEvent* event)
{
    if (m_surface && watched == m_surface->canvas()) {
        if (event->type() == QEvent::Paint && m_mode == InspectionMode::ruler) {
            updateRulerOverlay();
        } else if (event->type() == QEvent::MouseButtonPress && m_mode == InspectionMode::text
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_suppressBarUntil = 0;
            setSelectAll(false);
            hideSelectionBar();
        }
    }
    return QObject::eventFilter(watched, event);
}

// exit() comes first to cancel running work and clear the canvas. Once the host is gone, badges
// and toolbar refreshes do nothing and closing() stays true, so a completion that still arrives is
// dropped.
void EditorInspection::teardown()
{
    exit(false);
    disconnect(this, &EditorInspection::colorSampled, nullptr, nullptr);
    disconnect(this, &EditorInspection::measurementCaptured, nullptr, nullptr);
    m_host = nullptr;
    if (m_surface) {
        m_surface->canvas()->removeEventFilter(this);
    }
}

} // namespace vq::editor
