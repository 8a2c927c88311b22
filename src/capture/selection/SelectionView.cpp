#include "capture/selection/SelectionView.h"

#include "capture/CaptureLog.h"
#include "capture/SpectrumGradient.h"
#include "capture/selection/SceneDamage.h"
#include "capture/selection/ShadedCopy.h"
#include "inspection/MeasurementText.h"
#include "inspection/PrecisionRulerOverlay.h"
#include "skin/Fonts.h"
#include "skin/Motion.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QBackingStore>
#include <QConicalGradient>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWindow>

#include <cmath>
#include <numbers>
#include <utility>

namespace vq::capture {

namespace {

constexpr double kSpinPeriod = 4.2;
constexpr double kFrame = 1.0 / 60.0;

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

QConicalGradient spectrumGradient(QPointF centre, double angleRadians)
{
    // Qt's conic angle runs counter-clockwise from 3 o'clock; the ring starts at 12 o'clock.
    QConicalGradient gradient(centre, 90 - angleRadians * 180 / std::numbers::pi);
    const auto& colors = spectrumGradientColors();
    const auto& stops = spectrumGradientLocations();
    for (int i = 0; i < colors.size(); ++i) {
        gradient.setColorAt(1 - stops[i], colors[i]);
    }
    return gradient;
}

QFont labelFont(bool measuring)
{
    QFont font = skin::interfaceFont(measuring ? 12 : 13, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

void SelectionView::loadFonts()
{
    const QSizeF size(480, 120);
    const SelectionModel model(QImage(), false, {}, true, size, 1.0);
    QImage canvas(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    skin::OverlayPromptLayer hint;
    hint.setString(model.hintText());
    hint.paint(p, QRectF(0, 0, hint.preferredWidth(size.width()), 34));
    p.setFont(labelFont(false));
    p.drawText(QRectF(0, 60, size.width(), 25), Qt::AlignCenter, QStringLiteral("0123456789 × px"));
}

SelectionView::SelectionView(std::unique_ptr<SelectionModel> model, QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A widget whose palette differs between active and inactive windows is repainted whole when
    // its window gains or loses the focus, which the overlay's does right after its first frame.
    // It draws no palette colour, so the groups are made the same.
    QPalette colours = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        colours.setBrush(QPalette::Inactive, r, colours.brush(QPalette::Active, r));
    }
    setPalette(colours);
    setModel(std::move(model));
}

void SelectionView::setModel(std::unique_ptr<SelectionModel> model)
{
    clock().cancel(m_spinTask);
    m_spinTask = 0;
    m_painted = false;
    m_frameHeld = false;
    m_paintedLabel.clear();
    m_picture = QImage();
    m_model = std::move(model);
    const QSizeF size = m_model->size();
    resize(qRound(size.width()), qRound(size.height()));
    // The frozen picture is drawn straight from the model's pixels: a copy of a 4K display
    // would cost the first frame tens of milliseconds.
    const QImage& image = m_model->image();
    if (!image.isNull() && size.width() > 0) {
        m_picture = QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
        m_picture.setDevicePixelRatio(image.width() / size.width());
    }
    connect(m_model.get(), &SelectionModel::appearanceChanged, this, &SelectionView::modelChanged);
    m_drawnRecording = m_model->recordingMode();
    m_drawnMeasurement = m_model->measurementMode();
    m_drawnScene = m_model->scene();
    modelChanged();
    update();
}

SelectionView::~SelectionView()
{
    clock().cancel(m_spinTask);
}

OverlayModifiers SelectionView::modifiersOf(Qt::KeyboardModifiers modifiers)
{
    return {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier),
            modifiers.testFlag(Qt::ShiftModifier)};
}

void SelectionView::modelChanged()
{
    m_frameHeld = false;
    m_hint.setString(m_model->hintText());
    m_hint.setPromptFontSize(m_model->measurementMode() ? 12.0 : 12.5);
    updateSpin();
    refreshCursor();
    const OverlayScene& scene = m_model->scene();
    const bool restyled =
        m_model->recordingMode() != m_drawnRecording || m_model->measurementMode() != m_drawnMeasurement;
    // The screen ruler's crosshair and guides span the whole display.
    if (restyled || m_model->measurementMode()) {
        update();
    } else {
        update(sceneDamage(m_drawnScene, scene));
    }
    m_drawnScene = scene;
    m_drawnRecording = m_model->recordingMode();
    m_drawnMeasurement = m_model->measurementMode();
}

void SelectionView::refreshCursor()
{
    const OverlayCursor cursor = m_model->cursorForPointer();
    switch (cursor.kind) {
    case OverlayCursor::Kind::camera:
        setCursor(windowCaptureCursor());
        break;
    case OverlayCursor::Kind::measurement:
        setCursor(inspection::measurementCrosshairCursor());
        break;
    case OverlayCursor::Kind::shape:
        setCursor(cursor.shape);
        break;
    }
}

void SelectionView::updateSpin()
{
    const OverlayScene& scene = m_model->scene();
    const bool turning = (!scene.ring.isEmpty() || scene.rail) && !skin::reducedMotion() && !m_model->isReset();
    if (!turning) {
        clock().cancel(m_spinTask);
        m_spinTask = 0;
        return;
    }
    if (m_spinTask) {
        return; // a running spin is never restarted
    }
    m_spinTask = clock().every(kFrame, [this] {
        const double phase = std::fmod(clock().uptime(), kSpinPeriod) / kSpinPeriod;
        m_ringAngle = -2 * std::numbers::pi * phase;
        m_frameHeld = false;
        update(spinArea(m_model->scene()));
    });
}

void SelectionView::reset()
{
    clock().cancel(m_spinTask);
    m_spinTask = 0;
    m_frameHeld = false;
    m_picture = QImage();
    m_model->reset();
}

QColor SelectionView::shadeColor() const
{
    const double dim = m_model->measurementMode() ? 0.2 : 0.34;
    return QColor(0, 0, 0, qRound(255 * dim));
}

bool SelectionView::paintShadedPicture(QPainter& p, const QRegion& region, int alpha)
{
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || m_picture.format() != QImage::Format_RGB32
        || m_picture.deviceIndependentSize() != QSizeF(size())) {
        return false;
    }
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) {
        return false;
    }
    auto* target = static_cast<QImage*>(device);
    if ((target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32_Premultiplied)
        || !target->isDetached()) {
        return false;
    }
    // Only a whole number of device pixels per point, offset by whole pixels: then every pixel of
    // the region is one pixel of the picture.
    const QTransform t = p.deviceTransform();
    const double scale = m_picture.devicePixelRatio();
    const int s = qRound(scale);
    if (t.type() > QTransform::TxScale || scale != s || t.m11() != scale || t.m22() != scale || t.dx() != qRound(t.dx())
        || t.dy() != qRound(t.dy())) {
        return false;
    }
    const QPoint offset(qRound(t.dx()), qRound(t.dy()));
    uchar* pixels = target->bits();
    for (const QRect& r : region) {
        const QRect onTarget = QRect(r.topLeft() * s, r.size() * s)
                                   .intersected(m_picture.rect())
                                   .translated(offset)
                                   .intersected(target->rect());
        if (onTarget.isEmpty()) {
            continue;
        }
        const QPoint from = onTarget.topLeft() - offset;
        copyShaded(pixels + target->bytesPerLine() * onTarget.y() + qsizetype(onTarget.x()) * 4, target->bytesPerLine(),
                   m_picture.constScanLine(from.y()) + qsizetype(from.x()) * 4, m_picture.bytesPerLine(),
                   onTarget.width(), onTarget.height(), alpha);
    }
    return true;
}

void SelectionView::prepareBackingStore()
{
    QBackingStore* store = backingStore();
    if (!store || size().isEmpty()) {
        return;
    }
    store->resize(size());
    const QRegion all(rect());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter p(device);
        p.fillRect(rect(), Qt::black);
    }
    store->endPaint();
    // A scroll by nothing has the X server take the buffer into its copy of the window: it reads
    // every page of the shared memory now, which the first frame's upload would otherwise do.
    store->scroll(all, 0, 0);
}

bool SelectionView::presentFirstFrame()
{
    QBackingStore* store = backingStore();
    QWindow* window = windowHandle();
    if (m_painted || !isVisible() || !store || !window || !window->handle() || size().isEmpty()) {
        return false;
    }
    store->resize(size()); // what the first repaint would do
    const QRegion all(rect());
    store->beginPaint(all);
    QPaintDevice* device = store->paintDevice();
    if (device) {
        QPainter p(device);
        paintFrame(p, all);
    }
    store->endPaint();
    if (!device) {
        return false;
    }
    // The window was mapped before this: the server draws the frame on the screen at once.
    store->flush(all, window);
    // The buffer of a window with an alpha channel is cleared before each paint: the Expose must
    // paint again.
    m_frameHeld = !window->format().hasAlpha();
    m_heldSize = store->size();
    return true;
}

void SelectionView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Painting into the window's own buffer, which holds the frame already: the Expose that
    // follows the window's mapping (and Qt's repaint of what it exposed) paints nothing again.
    QBackingStore* store = backingStore();
    const bool intoBuffer = store && p.paintEngine() && p.paintEngine()->paintDevice() == store->paintDevice();
    if (intoBuffer && m_frameHeld && store->size() == m_heldSize) {
        return;
    }
    if (intoBuffer) {
        m_frameHeld = false;
    }
    paintFrame(p, event->region());
}

void SelectionView::paintFrame(QPainter& p, const QRegion& area)
{
    QElapsedTimer painting;
    painting.start();
    p.setClipRegion(area);
    const QRectF bounds = rect();
    const OverlayScene& scene = m_model->scene();
    const QColor shade = shadeColor();
    // Recording shows the screen too: the overlay's window is opaque (a clear window shows black
    // without a compositor), so the picture taken just before it appeared stands for the live
    // screen beneath, dimmed around the area like any other.
    const QRect around = shadeHoleBox(scene);
    const bool shaded =
        !m_model->isReset() && !m_picture.isNull() && paintShadedPicture(p, area - around, shade.alpha());
    if (shaded) {
        // Away from the hole the picture was written shaded; only the box round the hole draws
        // the picture and the shade's antialiased edge.
        if (area.intersects(around)) {
            p.setClipRegion(area & around);
            p.drawImage(QPointF(0, 0), m_picture);
        }
        p.setClipRegion(area);
        paintShadeAroundHole(p, area, scene, shade);
    } else if (!m_picture.isNull()) {
        p.drawImage(QPointF(0, 0), m_picture);
    } else {
        p.fillRect(bounds, Qt::black);
    }
    if (m_model->isReset()) {
        return;
    }
    if (!shaded) {
        paintShade(p, area, scene, shade);
    }
    p.setRenderHint(QPainter::Antialiasing);

    if (scene.outline) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(*scene.outline);
    }
    if (scene.rail) {
        const QRectF r = *scene.rail;
        const double radius = std::min({r.width() / 8, r.height() / 8, 10.0});
        QPainterPath rail;
        rail.moveTo(r.bottomLeft());
        rail.lineTo(r.left(), r.top() + radius);
        rail.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
        rail.lineTo(r.right() - radius, r.top());
        rail.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
        rail.lineTo(r.bottomRight());
        QPen pen(QBrush(spectrumGradient(r.center(), m_ringAngle)), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
        p.drawPath(rail);
    }
    paintRing(p, scene);

    if (!scene.grips.isEmpty()) {
        QPainterPath grips;
        for (const QPointF& c : scene.grips) {
            grips.addEllipse(c, 4, 4);
        }
        p.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.46)), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(grips);
        p.fillPath(grips, Qt::white);
    }
    if (scene.guideX || scene.guideY) {
        QPainterPath guides;
        if (scene.guideX) {
            guides.moveTo(*scene.guideX, 0);
            guides.lineTo(*scene.guideX, bounds.height());
        }
        if (scene.guideY) {
            guides.moveTo(0, *scene.guideY);
            guides.lineTo(bounds.width(), *scene.guideY);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.38)), 2.4));
        p.drawPath(guides);
        QPen dashed(skin::rgbColor(0xF5BC5C, 0.95), 1);
        dashed.setDashPattern({5, 3.5});
        p.setPen(dashed);
        p.drawPath(guides);
    }
    if (m_model->measurementMode()) {
        paintRuler(p, scene);
    }
    paintLabel(p, scene);
    if (scene.label && scene.label->text != m_paintedLabel) {
        m_paintedLabel = scene.label->text;
        QString size = m_paintedLabel;
        qCDebug(lcCapture).noquote() << "overlay painted" << size.replace(QStringLiteral(" × "), QStringLiteral("x"));
    }

    m_hint.paint(p, scene.hintRect);
    if (!m_painted) {
        m_painted = true;
        qCDebug(lcCapture) << "overlay first frame painted in" << painting.nsecsElapsed() / 1e6 << "ms";
        // The first frame has the full shade (no fade leads in): the line the tests wait for
        // before they look at the overlay.
        qCDebug(lcCapture) << "overlay entry fade done";
        Q_EMIT firstFramePainted();
    }
}

QRect SelectionView::shadeHoleBox(const OverlayScene& scene)
{
    return scene.hole.isEmpty() ? QRect() : scene.hole.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

// The shade covers everything but the hole. Away from the hole it is a plain fill; only the box
// around the hole needs the antialiased path, which keeps a small repaint small.
void SelectionView::paintShade(QPainter& p, const QRegion& area, const OverlayScene& scene, QColor color)
{
    if (color.alpha() == 0) {
        return;
    }
    const QRect around = shadeHoleBox(scene);
    p.save();
    p.setClipRegion(area - around);
    p.fillRect(rect(), color);
    p.restore();
    paintShadeAroundHole(p, area, scene, color);
}

void SelectionView::paintShadeAroundHole(QPainter& p, const QRegion& area, const OverlayScene& scene, QColor color)
{
    const QRect around = shadeHoleBox(scene);
    if (color.alpha() == 0 || around.isEmpty() || !area.intersects(around)) {
        return;
    }
    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(around);
    shade.addPath(scene.hole);
    p.save();
    p.setClipRegion(area & around);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shade, color);
    p.restore();
}

void SelectionView::paintRing(QPainter& p, const OverlayScene& scene)
{
    if (scene.ring.isEmpty()) {
        return;
    }
    const bool recording = m_model->recordingMode();
    const QPointF centre = scene.ring.boundingRect().center();
    p.setBrush(Qt::NoBrush);
    if (scene.ringHalo && (recording || !skin::reducedMotion())) {
        if (!recording) {
            for (int i = 3; i >= 1; --i) { // the soft violet glow outside the ring
                p.setPen(QPen(QColor(163, 94, 232, qRound(255 * 0.52 / 4)), 3 + i * 3.0));
                p.drawPath(scene.ring);
            }
        }
        p.setPen(QPen(recording ? QColor(0, 0, 0, qRound(255 * 0.28)) : QColor(184, 150, 245, qRound(255 * 0.22)),
                      recording ? 3.2 : 3.0));
        p.drawPath(scene.ring);
    }
    p.setPen(QPen(QBrush(spectrumGradient(centre, m_ringAngle)), recording ? 2.4 : 2.5));
    p.drawPath(scene.ring);
    if (scene.innerRim) {
        p.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.55)), 0.75));
        p.drawPath(scene.hole);
    }
}

void SelectionView::paintRuler(QPainter& p, const OverlayScene& scene)
{
    const SelectionModel& m = *m_model;
    inspection::PrecisionRulerOverlay ruler;
    ruler.scale = m.scale();
    ruler.snapMode = m.windowCaptureMode();
    if (ruler.snapMode) {
        ruler.snapRect = m.anchorRect();
    } else {
        ruler.snapGuideX = m.magneticSnapX;
        ruler.snapGuideY = m.magneticSnapY;
    }
    if (m.start && m.end) {
        ruler.dragStart = m.start;
        ruler.dragEnd = m.end;
    } else {
        ruler.pointer = m.rulerPointer;
    }
    ruler.avoidRects.append(scene.hintRect);
    if (scene.label) {
        ruler.avoidRects.append(scene.label->rect);
    }
    ruler.draw(p, size());
}

void SelectionView::paintLabel(QPainter& p, const OverlayScene& scene)
{
    if (scene.label) {
        const bool measuring = scene.measurementLabelStyle;
        const QRectF r = scene.label->rect;
        const QPainterPath capsule = skin::continuousRoundedRectPath(r, measuring ? 7.5 : 6);
        p.fillPath(capsule,
                   measuring ? QColor::fromRgbF(0.08f, 0.09f, 0.12f, 0.92f) : QColor(0, 0, 0, qRound(255 * 0.74)));
        if (measuring) {
            p.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.16)), 0.75));
            p.setBrush(Qt::NoBrush);
            p.drawPath(capsule);
        }
        p.setFont(labelFont(measuring));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, scene.label->text);
    }
    if (scene.pill) {
        const QRectF r = scene.pill->rect;
        const QPainterPath pill = skin::continuousRoundedRectPath(r, 6.5);
        for (int i = 1; i <= 3; ++i) { // a soft shadow two points below
            p.fillPath(skin::continuousRoundedRectPath(r.translated(0, 2).adjusted(-i, -i, i, i), 6.5 + i),
                       QColor(0, 0, 0, qRound(255 * 0.22 / 4)));
        }
        p.fillPath(pill, QColor(255, 255, 255, qRound(255 * scene.pill->fillAlpha)));
        p.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.14)), 0.75));
        p.setBrush(Qt::NoBrush);
        p.drawPath(pill);
        p.setFont(skin::interfaceFont(12.5, QFont::DemiBold));
        p.setPen(QColor(24, 30, 40));
        p.drawText(r, Qt::AlignCenter, scene.pill->text);
    }
}

// Events ------------------------------------------------------------------------------------------

void SelectionView::mousePressEvent(QMouseEvent* event)
{
    if (!m_model->isReset()) {
        Q_EMIT mouseInput(event);
    }
    event->accept();
}

void SelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_model->isReset()) {
        Q_EMIT mouseInput(event);
    }
    event->accept();
}

void SelectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_model->isReset()) {
        Q_EMIT mouseInput(event);
    }
    event->accept();
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_model->isReset()) {
        Q_EMIT mouseInput(event);
    }
    event->accept();
}

void SelectionView::keyPressEvent(QKeyEvent* event)
{
    if (!m_model->isReset()) {
        Q_EMIT keyInput(event);
    }
    event->accept(); // every key is taken, none falls through to the desktop
}

void SelectionView::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_model->isReset()) {
        Q_EMIT keyInput(event);
    }
    event->accept();
}

} // namespace vq::capture
