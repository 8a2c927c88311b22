/*
 * Runs the watermark mode, in which a draft is edited and reaches the image only when apply()
 * hands its mark to the host's commit. begin() makes the draft, and its presence is what says the
 * mode is on, so the editing methods return at once without one. Toolbar actions, menus and
 * pointer gestures end in the setters, which keep the draft's content and margins equal to those
 * of its mark. syncOverlay copies that state to the overlay. Values from a live drag are saved
 * with a delay, and flushSettings writes what is pending when a margin drag, the mode or the
 * object ends.
 */
#include "editor/watermark/WatermarkMode.h"

#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkLogo.h"
#include "annotations/WatermarkOverlay.h"
#include "annotations/WatermarkSettings.h"
#include "editor/EditorLog.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/toolbar/SliderSettings.h"

#include <QPointer>

#include <algorithm>
#include <utility>
#include <cmath>

namespace vq::editor {

namespace {

// The kinds of pointer event handlePointer acts on; it ignores other values.
constexpr int kPress = 1;
constexpr int kRelease = 2;
constexpr int kDrag = 6;
// Surface points a free drag travels before it tiles the mark, and a drag on a corner mark
// before it changes the margin.
constexpr double kTileDrag = 8;
// Smaller than kTileDrag, so a grabbed mark answers to a finer move than a drag elsewhere.
constexpr double kMarginDrag = 4;
// Points around a corner mark that still grab it for a margin drag.
constexpr double kMarkGrab = 12;
// A fraction of the image's shorter side, unlike the distances above: on a 1000-pixel side a stop
// catches within 2.2 pixels.
constexpr double kDetentReach = 0.0022;

// NaN and the infinities become 1.0 before the setting's own limits apply.
double clampScale(double scale)
{
    return skin::kWatermarkTextScaleSetting.clamp(std::isfinite(scale) ? scale : 1.0);
}

// NaN needs its own case because std::clamp would pass it through; an infinity ends at the nearer
// limit.
double clampMargin(double ratio)
{
    return std::isnan(ratio) ? 0.005 : std::clamp(ratio, 0.005, 0.25);
}

QString percent(double fraction, int decimals)
{
    return QString::number(fraction * 100, 'f', decimals) + u'%';
}

platform::Preferences& preferences()
{
    return platform::service<platform::Preferences>();
}

void play(foundation::FeedbackEvent event)
{
    foundation::AppFeedback::shared().play(event);
}

} // namespace

// For a preset at 0.04, a ratio of 0.0404 shows that preset's title and "4.0%"; a ratio near no
// preset shows the percentage alone.
QString watermarkMarginLabel(double ratio)
{
    const double r = clampMargin(ratio);
    const QString s = percent(r, 1);
    for (const auto& preset : annotations::watermarkMarginPresets()) {
        if (std::abs(preset.value - r) <= 0.001) {
            return preset.title() + QStringLiteral(" · ") + s;
        }
    }
    return s;
}

// Writes at once, not through writeLater, so a colour is never among the pending writes.
void saveWatermarkColor(const annotations::WatermarkColor& colour)
{
    platform::writeSetting(preferences(), annotations::kWatermarkColorSetting, colour.hexString());
}

WatermarkMode::WatermarkMode(annotations::WatermarkOverlay* overlay, WatermarkModeHost& host)
    : m_overlay(overlay), m_host(host)
{
}

WatermarkMode::~WatermarkMode()
{
    // A value still waiting for its delay would otherwise be lost with the object.
    flushSettings();
}

// Pending writes are kept by kind, so a newer scale replaces an older one while a waiting margin
// stays. The write may run after the caller has returned, so it must hold its values by copy.
void WatermarkMode::writeLater(std::function<void()> write, WriteKind kind)
{
    if (kind == WriteKind::now) {
        // A later settled value replaces what a drag left pending.
        m_pendingWrites.erase(WriteKind::scale);
        m_pendingWrites.erase(WriteKind::margin);
        write();
        return;
    }
    // A slider drag reports every step; the preferences file is written once it rests, not at
    // each step (each write replaces the file on disk).
    m_pendingWrites[kind] = std::move(write);
    m_settingsWrite.after(kSettingsRest, [this] {
        m_settingsWrite.done();
        flushSettings();
    });
}

void WatermarkMode::flushSettings()
{
    m_settingsWrite.cancel();
    // The map is emptied before the writes run, so a second call finds nothing, and a write that
    // queued another would not alter the map being walked.
    auto writes = std::exchange(m_pendingWrites, {});
    for (auto& [kind, write] : writes) {
        write();
    }
}

void WatermarkMode::begin(const std::optional<annotations::WatermarkMark>& existing)
{
    // An existing mark becomes the draft's starting point, which apply() later compares with the
    // result. The draft comes first because the host calls below must find the mode on; a draft
    // already open is replaced.
    m_draft.emplace(existing);
    resetOverlayFlags();
    play(foundation::FeedbackEvent::toolSelect);
    qCInfo(lcEditor) << "watermark mode on";
    m_host.refreshToolbar();
    m_host.updateHoverTracking();
    m_host.hideBadge();
    m_host.layoutSurface();
    m_host.focusCanvas();
    logGuides();
}

void WatermarkMode::logGuides() const
{
    if (!lcEditor().isDebugEnabled() || !m_overlay || !m_overlay->window()) {
        return;
    }
    // Where each guide lies in the window (the end-to-end tests click there).
    QStringList guides;
    // Guide centres are in image coordinates, so they go through the overlay's transform and then
    // from the overlay to its window.
    const annotations::WatermarkGuideSpace space = m_overlay->space();
    for (const annotations::WatermarkPosition position : annotations::watermarkGuidePositions) {
        const QPointF inOverlay =
            space.imageToOverlay.map(watermarkGuideCentre(position, m_overlay->placement(), space.image));
        const QPoint inWindow = m_overlay->mapTo(m_overlay->window(), inOverlay.toPoint());
        guides << QStringLiteral("%1=%2,%3").arg(watermarkPositionName(position)).arg(inWindow.x()).arg(inWindow.y());
    }
    qCDebug(lcEditor).noquote() << "watermark guides" << guides.join(u' ');
}

QString watermarkSizePercent(double scale)
{
    // The text stays between 40% and 1000%: 0.25 gives "40%", 12 gives "1000%" and NaN gives
    // "100%".
    const double s = std::isfinite(scale) ? scale : 1.0;
    return QString::asprintf("%.0f%%", s >= 0.4 ? std::min(s, 10.0) * 100 : 40.0);
}

double WatermarkMode::contentScale() const
{
    // Outside the mode the saved setting stands in for the draft's scale.
    return m_draft ? m_draft->content.scale : skin::watermarkTextScaleSetting();
}

void WatermarkMode::syncOverlay(const std::optional<annotations::WatermarkMark>& applied)
{
    if (!m_overlay) {
        return;
    }
    // An open draft wins over the applied mark, so the overlay shows the edit and not what the
    // image already holds.
    if (m_draft) {
        m_overlay->setContent(m_draft->content);
        m_overlay->setMarginValue(false, m_draft->marginRatio);
        m_overlay->setMarginValue(true, m_draft->marginYRatio);
        m_overlay->setMark(m_draft->mark);
    } else if (applied) {
        m_overlay->setContent(applied->content);
        m_overlay->setMarginValue(false, applied->marginRatio);
        // A mark without a vertical margin of its own uses the horizontal one for both: 0.04 alone
        // gives 0.04 and 0.04.
        m_overlay->setMarginValue(true, applied->marginYRatio.value_or(applied->marginRatio));
        // Drawn here only while the canvas shows the image without it, never a second copy.
        m_overlay->setMark(m_appliedMarkShown ? applied : std::nullopt);
    } else {
        // With neither draft nor mark the overlay takes the saved margins, which the next draft
        // position can start from.
        m_overlay->setMarginValue(false, skin::watermarkMarginSetting());
        m_overlay->setMarginValue(true, annotations::watermarkMarginYRatio());
        m_overlay->setMark(std::nullopt);
    }
    m_overlay->setActive(m_draft.has_value());
}

// True means the action was dealt with here; false lets the caller carry it out. Outside the mode
// the answer is false for every id.
bool WatermarkMode::performToolbarAction(const QString& id)
{
    if (!m_draft) {
        return false;
    }
    if (id == QLatin1String("wmLogo")) {
        play(foundation::FeedbackEvent::tap);
        chooseLogo();
    } else if (id == QLatin1String("wmLogoMenu")) {
        m_host.presentMenu(logoMenuRows());
    } else if (id == QLatin1String("wmText")) {
        play(foundation::FeedbackEvent::tap);
        editText();
    } else if (id == QLatin1String("wmTextMenu")) {
        m_host.presentMenu(textMenuRows());
    } else if (id == QLatin1String("wmSize")) {
        // The slider reports through its own callback.
    } else if (id == QLatin1String("wmColor")) {
        // A logo is not coloured here, so the colour button and its menu do nothing while the
        // content has one.
        if (!m_draft->content.hasLogo()) {
            const auto& presets = annotations::watermarkColorPresets();
            // Starting from 0 sends a custom colour, which matches no preset, to the first one. A
            // match moves to the next, and the last wraps round.
            qsizetype next = 0;
            for (qsizetype i = 0; i < presets.size(); ++i) {
                if (presets[i].value == m_draft->content.color) {
                    next = (i + 1) % presets.size();
                    break;
                }
            }
            setColor(presets[next].value, true);
        }
    } else if (id == QLatin1String("wmColorMenu")) {
        if (!m_draft->content.hasLogo()) {
            m_host.presentMenu(colorMenuRows());
        }
    } else if (id == QLatin1String("wmMargin")) {
        const auto& presets = annotations::watermarkMarginPresets();
        qsizetype next = 0;
        for (qsizetype i = 0; i < presets.size(); ++i) {
            // Margins are doubles that a drag can set freely, so a preset counts as current within
            // 0.001.
            if (std::abs(presets[i].value - m_draft->marginRatio) <= 0.001) {
                next = (i + 1) % presets.size();
                break;
            }
        }
        setMargin(true, false, presets[next].value);
    } else if (id == QLatin1String("wmMarginMenu")) {
        m_host.presentMenu(marginMenuRows());
    } else if (id == QLatin1String("wmClear")) {
        clearMark();
    } else if (id == QLatin1String("wmCancel") || id == QLatin1String("wm")) {
        // Either id leaves the mode and drops the draft.
        cancel();
    } else if (id == QLatin1String("done")) {
        // The action counts as handled even when the commit fails, in which case the mode stays
        // on.
        apply();
    } else {
        // Any other action settles the draft first and goes on only when that worked.
        return !apply();
    }
    return true;
}

void WatermarkMode::clearMark()
{
    if (!m_draft) {
        return;
    }
    // Only the draft loses its mark and the mode stays on. If the image had a mark at the start,
    // apply() then commits its removal.
    m_draft->mark.reset();
    if (m_overlay) {
        m_overlay->setCleanPreview(false);
        m_overlay->setHoverPoint(std::nullopt);
    }
    play(foundation::FeedbackEvent::discard);
    m_host.refreshToolbar();
    m_host.layoutSurface();
}

// The points are in image coordinates, but the drag thresholds are surface points, so both ends
// are mapped first. With the image shown at half size, 16 image pixels count as 8 points. Without
// an overlay the distance stays in image pixels.
double WatermarkMode::overlayDistance(QPointF a, QPointF b) const
{
    const QTransform t = m_overlay ? m_overlay->space().imageToOverlay : QTransform();
    const QPointF d = t.map(a) - t.map(b);
    return std::hypot(d.x(), d.y());
}

// One gesture runs from press through drags to release, with its state kept in the draft. A
// grabbed corner mark has its margin changed, a longer drag elsewhere tiles the mark, and a
// release without a drag picks the guide under the pointer.
void WatermarkMode::handlePointer(int kind, QPointF point)
{
    if (!m_draft) {
        return;
    }
    annotations::WatermarkDraft& d = *m_draft;
    if (kind == kPress) {
        d.gestureStart = point;
        // Clears what an earlier gesture may have left, for instance when its release did not
        // arrive.
        d.didDrag = false;
        d.draggingCornerMargin = false;
        d.lastCornerDetent.reset();
        // Only a mark in a corner has a margin to drag. The grab area is measured on the surface,
        // so it keeps its size at every zoom.
        if (d.mark && isCornerPosition(d.mark->position) && m_overlay) {
            const annotations::WatermarkGuideSpace space = m_overlay->space();
            const QRectF rect =
                space.imageToOverlay.mapRect(watermarkMarkRect(*d.mark, space.image.width(), space.image.height()));
            if (rect.adjusted(-kMarkGrab, -kMarkGrab, kMarkGrab, kMarkGrab).contains(space.imageToOverlay.map(point))) {
                d.draggingCornerMargin = true;
                // The margin at the press is the base for the whole drag; later events add their
                // distance to it.
                d.dragStartMargin = d.marginRatio;
            }
        }
        return;
    }
    // A drag or release without a press in this draft is ignored, such as one whose press came
    // before the mode began.
    if (!d.gestureStart) {
        return;
    }
    const double travelled = overlayDistance(*d.gestureStart, point);
    if (kind == kDrag) {
        if (d.draggingCornerMargin && d.mark && isCornerPosition(d.mark->position)) {
            // A shorter move may still be a click. Once the drag has begun it goes on, even if the
            // pointer comes back to its start.
            if (!d.didDrag && travelled >= kMarginDrag) {
                d.didDrag = true;
                if (m_overlay) {
                    m_overlay->setShowingMarginGuides(true);
                }
            }
            if (!d.didDrag) {
                return;
            }
            const QPointF delta = point - *d.gestureStart;
            const annotations::WatermarkPosition p = d.mark->position;
            // The signs are chosen so that moving away from the mark's corner into the image is
            // positive. At bottomRight, a move of (-10, -10) gives dx and dy of 10, a larger
            // margin.
            const double dx =
                (p == annotations::WatermarkPosition::topLeft || p == annotations::WatermarkPosition::bottomLeft)
                ? delta.x()
                : -delta.x();
            const double dy =
                (p == annotations::WatermarkPosition::topLeft || p == annotations::WatermarkPosition::topRight)
                ? delta.y()
                : -delta.y();
            const QSizeF source = m_host.sourceSize();
            // The mean of the two moves is taken as a fraction of the shorter side. On a 1000 by
            // 2000 image, dx 30 and dy 10 give 20 / 1000, so a margin of 0.04 becomes 0.06. The
            // floor of 1.0 keeps an empty source from dividing by zero.
            const double ratio = clampMargin((dx + dy) / 2 / std::max(std::min(source.width(), source.height()), 1.0)
                                             + d.dragStartMargin);
            std::optional<double> detent;
            // The stops lie 0.02 apart and reach 0.0022 to each side, so they cannot overlap:
            // 0.0215 becomes 0.02, while 0.025 stays as it is.
            for (const double stop : {0.02, 0.04, 0.06}) {
                if (std::abs(ratio - stop) <= kDetentReach) {
                    detent = stop;
                    break;
                }
            }
            if (detent) {
                // The feedback plays on entering a stop, not at each event inside it. Leaving
                // clears the remembered stop, so coming back plays again.
                if (!d.lastCornerDetent || *d.lastCornerDetent != *detent) {
                    d.lastCornerDetent = detent;
                    play(foundation::FeedbackEvent::adjust);
                }
                setMargin(false, true, *detent);
            } else {
                d.lastCornerDetent.reset();
                setMargin(false, true, ratio);
            }
            return;
        }
        // didDrag makes this happen once in a gesture, however many drag events follow.
        if (!d.didDrag && travelled >= kTileDrag) {
            d.didDrag = true;
            setPosition(annotations::WatermarkPosition::tiled);
        }
        return;
    }
    if (kind != kRelease) {
        return;
    }
    if (d.draggingCornerMargin) {
        flushSettings(); // the drag has ended: its margin is kept at once
        if (m_overlay) {
            m_overlay->setShowingMarginGuides(false);
        }
        // A press near a corner mark that never became a drag is still a click, so it may choose
        // another guide close by. Where positionAt finds nothing, the mark stays.
        if (!d.didDrag && m_overlay) {
            if (const auto position = m_overlay->positionAt(point)) {
                setPosition(*position);
            }
        }
    } else if (!d.didDrag) {
        // A quick gesture may deliver no drag event, so the distance is tested again at the
        // release.
        if (travelled >= kTileDrag) {
            d.didDrag = true;
            setPosition(annotations::WatermarkPosition::tiled);
        } else if (m_overlay) {
            if (const auto position = m_overlay->positionAt(point)) {
                setPosition(*position);
            }
        }
    }
    // setPosition calls the host, so the draft is looked up again here instead of through the
    // reference d, which would dangle if the draft had gone.
    if (m_draft) {
        m_draft->gestureStart.reset();
        m_draft->didDrag = false;
        m_draft->draggingCornerMargin = false;
        m_draft->lastCornerDetent.reset();
    }
}

void WatermarkMode::setPosition(annotations::WatermarkPosition position)
{
    if (!m_draft) {
        return;
    }
    // The mark is built anew from the draft, so it carries the current content and margins
    // whatever the mark before it held.
    annotations::WatermarkMark mark;
    mark.content = m_draft->content;
    mark.position = position;
    mark.marginRatio = m_draft->marginRatio;
    mark.marginYRatio = m_draft->marginYRatio;
    m_draft->mark = mark;
    if (m_overlay) {
        m_overlay->setHoverPoint(std::nullopt);
    }
    qCInfo(lcEditor).noquote() << "watermark position" << watermarkPositionName(position);
    play(foundation::FeedbackEvent::adjust);
    m_host.refreshToolbar();
    m_host.layoutSurface();
}

void WatermarkMode::toggleCleanPreview()
{
    // Without a mark in the draft there is nothing to preview.
    if (!m_draft || !m_draft->mark || !m_overlay) {
        return;
    }
    const bool clean = !m_overlay->flags().cleanPreview;
    m_overlay->setCleanPreview(clean);
    play(clean ? foundation::FeedbackEvent::toggleOn : foundation::FeedbackEvent::toggleOff);
    m_host.layoutSurface();
}

// The caller must have checked that a draft exists. The mark has its own copy of the content, and
// updating just one would let the overlay and the commit differ.
void WatermarkMode::replaceContent(const annotations::WatermarkContent& content)
{
    m_draft->content = content;
    if (m_draft->mark) {
        m_draft->mark->content = content;
    }
}

// Sets the size of the content, rebuilding it as text when it has no logo or when forceText asks
// for text. During a live drag the call stays light: it updates the overlay and slider and skips
// sound, badge and toolbar refresh.
void WatermarkMode::setScale(bool forceText, bool showBadge, bool live, double scale)
{
    if (!m_draft) {
        return;
    }
    const double s = clampScale(scale);
    auto& prefs = preferences();
    annotations::WatermarkContent content;
    const bool text = !m_draft->content.hasLogo() || forceText;
    // The lambda copies the scale and the choice of text, and fetches the preferences again when
    // it runs, which may be long after this call.
    writeLater(
        [s, text] {
            auto& prefs = preferences();
            platform::writeSetting(prefs, skin::kWatermarkTextScaleSetting, s);
            if (text) {
                platform::writeSetting(prefs, annotations::kWatermarkContentSetting, QStringLiteral("text"));
            }
        },
        live ? WriteKind::scale : WriteKind::now);
    if (text) {
        // The text comes from the draft, then from the saved label, and a blank result falls back
        // to the fixed name. This matters when a logo is turned into text, since a logo's content
        // is built without any.
        QString label = m_draft->content.text;
        if (label.isEmpty()) {
            label = platform::readSetting(prefs, annotations::kWatermarkLabelSetting);
        }
        if (label.trimmed().isEmpty()) {
            label = QStringLiteral("Vorquell");
        }
        content.text = label.trimmed();
        content.color = m_draft->content.color;
        content.scale = s;
    } else {
        content.logo = m_draft->content.logo;
        // A logo keeps the colour too, so it is still there if the content later becomes text.
        content.color = m_draft->content.color;
        content.scale = s;
    }
    replaceContent(content);
    const QString shown = QString::number(s * 100, 'f', 0) + u'%';
    if (live) {
        // The overlay is given the new content directly, because the live path returns before any
        // refresh by the host. A scale of 1.25 reads "125%".
        if (m_overlay) {
            m_overlay->setContent(content);
            m_overlay->setMark(m_draft->mark);
        }
        m_host.setSlider(
            QStringLiteral("wmSize"), s,
            foundation::localized(QStringLiteral("水印大小：{0} · 直接拖动无级缩放（双击回 100%）"), {shown}));
        return;
    }
    m_host.refreshToolbar();
    play(foundation::FeedbackEvent::adjust);
    if (showBadge) {
        m_host.showBadge(foundation::localized(QStringLiteral("水印大小：{0}"), {shown}), false);
    }
}

// One ratio sets both the horizontal and the vertical margin, so a mark that had two different
// ones loses the difference. The toolbar button, the menu and the corner drag all come through
// here.
void WatermarkMode::setMargin(bool showBadge, bool live, double ratio)
{
    if (!m_draft) {
        return;
    }
    const double r = clampMargin(ratio);
    writeLater(
        [r] {
            auto& prefs = preferences();
            platform::writeSetting(prefs, skin::kWatermarkMarginSetting, r);
            platform::writeSetting(prefs, annotations::kWatermarkMarginYSetting, r);
        },
        live ? WriteKind::margin : WriteKind::now);
    m_draft->marginRatio = r;
    m_draft->marginYRatio = r;
    // A placed mark holds margins of its own, which must follow the draft's.
    if (m_draft->mark) {
        m_draft->mark->marginRatio = r;
        m_draft->mark->marginYRatio = r;
    }
    const QString label = watermarkMarginLabel(r);
    const QString text = foundation::localized(QStringLiteral("四角边距：{0}"), {label});
    if (live) {
        // As with a live scale, the overlay and slider are updated directly and the toolbar is not
        // rebuilt at each step.
        if (m_overlay) {
            m_overlay->setMarginValue(false, r);
            m_overlay->setMarginValue(true, r);
            m_overlay->setMark(m_draft->mark);
        }
        m_host.setSlider(QStringLiteral("wmMargin"), r,
                         foundation::localized(
                             QStringLiteral("四角边距：{0} · 拖动滑杆或直接拖动角落水印微调（双击回 4.0%）"), {label}));
        if (showBadge) {
            m_host.showBadge(text, false);
        }
        return;
    }
    m_host.refreshToolbar();
    play(foundation::FeedbackEvent::adjust);
    if (showBadge) {
        m_host.showBadge(text, false);
    }
}

void WatermarkMode::setColor(const annotations::WatermarkColor& colour, bool showBadge)
{
    // The content built below has no logo, so going on with one in place would remove it.
    if (!m_draft || m_draft->content.hasLogo()) {
        return;
    }
    saveWatermarkColor(colour);
    // Text and scale are carried over from the draft, since the new content replaces the old one
    // whole.
    annotations::WatermarkContent content;
    content.text = m_draft->content.text.trimmed();
    content.color = colour;
    content.scale = clampScale(m_draft->content.scale);
    replaceContent(content);
    m_host.refreshToolbar();
    // The flag governs the sound as well as the badge, so a caller passing false gets a silent
    // change.
    if (showBadge) {
        play(foundation::FeedbackEvent::adjust);
        m_host.showBadge(foundation::localized(QStringLiteral("水印颜色：{0}"), {colour.displayName()}), false);
    }
}

// Swaps in finished content and lays the surface out again. Settings are not written here;
// loadLogo and editText save theirs before they call it.
void WatermarkMode::setContent(const annotations::WatermarkContent& content)
{
    if (!m_draft) {
        return;
    }
    replaceContent(content);
    play(foundation::FeedbackEvent::adjust);
    m_host.refreshToolbar();
    m_host.hideBadge();
    m_host.layoutSurface();
}

void WatermarkMode::chooseLogo()
{
    if (!m_draft) {
        return;
    }
    const auto path = m_host.chooseLogoFile();
    // The dialog runs its own loop: the mode may have ended meanwhile.
    if (path && m_draft) {
        loadLogo(*path);
    }
}

void WatermarkMode::loadLogo(const QString& path)
{
    if (!m_draft) {
        return;
    }
    QImage logo;
    QByteArray png;
    // Reading and encoding both come before anything is stored, so a file that fails leaves the
    // settings and the draft as they were.
    try {
        logo = annotations::readWatermarkLogoFile(path);
        png = foundation::pngData(logo);
        // An empty encoding is thrown as an error to share the log entry and badge of a failed
        // read.
        if (png.isEmpty()) {
            throw foundation::PirkError(foundation::localized(QStringLiteral("Logo 无法读取")));
        }
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the watermark logo was not taken:" << error.message();
        m_host.showBadge(error.message(), true);
        return;
    }
    auto& prefs = preferences();
    platform::writeSetting(prefs, annotations::kWatermarkLogoSetting, png);
    // The content kind is saved next to the image, so the settings name the logo and not the text
    // as the one in use.
    platform::writeSetting(prefs, annotations::kWatermarkContentSetting, QStringLiteral("logo"));
    annotations::WatermarkContent content;
    content.logo = logo;
    content.color = m_draft->content.color;
    content.scale = clampScale(m_draft->content.scale);
    setContent(content);
    qCInfo(lcEditor) << "watermark logo taken:" << logo.width() << "x" << logo.height();
    m_host.focusCanvas();
}

void WatermarkMode::editText()
{
    if (!m_draft) {
        return;
    }
    auto& prefs = preferences();
    QString initial = platform::readSetting(prefs, annotations::kWatermarkLabelSetting);
    if (initial.isEmpty()) {
        initial = QStringLiteral("Vorquell");
    }
    const auto answer = m_host.promptText(initial, m_draft->content.scale);
    // No answer means the prompt gave no text; the draft is tested again because it may have gone
    // while the prompt was open.
    if (answer && m_draft) {
        // Trimming comes before the cut, so spaces at the front do not use up the 80 characters.
        const QString text = annotations::firstCharacters(answer->first.trimmed(), 80);
        if (text.isEmpty()) {
            m_host.showBadge(foundation::localized(QStringLiteral("水印文字不能为空")), true);
            return;
        }
        const double scale = clampScale(answer->second);
        platform::writeSetting(prefs, annotations::kWatermarkLabelSetting, text);
        platform::writeSetting(prefs, skin::kWatermarkTextScaleSetting, scale);
        platform::writeSetting(prefs, annotations::kWatermarkContentSetting, QStringLiteral("text"));
        annotations::WatermarkContent content;
        // The cut can fall just after a space, which this second trim takes off.
        content.text = text.trimmed();
        content.color = m_draft->content.color;
        content.scale = scale;
        setContent(content);
    }
    m_host.focusCanvas();
}

// Used on entering and on leaving the mode, so no guide, preview or hover point outlasts the draft
// it belonged to.
void WatermarkMode::resetOverlayFlags()
{
    if (!m_overlay) {
        return;
    }
    m_overlay->setShowingMarginGuides(false);
    m_overlay->setCleanPreview(false);
    m_overlay->setSpacePreview(false);
    m_overlay->setHoverPoint(std::nullopt);
}

// True means the mode is off when the call returns, including when it was off before. False means
// the commit failed and the draft is still open.
bool WatermarkMode::apply()
{
    flushSettings();
    if (!m_draft) {
        return true;
    }
    m_host.detachColorPanel();
    m_host.dismissPopup();
    resetOverlayFlags();
    const auto& initial = m_draft->initial;
    const auto& mark = m_draft->mark;
    // With no mark before or after, or with equal ones, the commit is skipped. An initial mark
    // that was cleared does not match this test and goes on to be removed.
    if ((!initial && !mark) || (initial && mark && *initial == *mark)) {
        m_draft.reset();
        m_host.hideBadge();
        play(foundation::FeedbackEvent::toggleOff);
        m_host.refreshToolbar();
        m_host.updateHoverTracking();
        qCInfo(lcEditor) << "watermark mode off: nothing to apply";
        return true;
    }
    // A copy is needed because mark refers into the draft, which is reset before the log and badge
    // below read it.
    const std::optional<annotations::WatermarkMark> applied = mark;
    bool copied = false;
    // The draft is still whole here, so after a failure the user can try again or cancel.
    if (!m_host.commit(applied, &copied)) {
        m_host.showBadge(foundation::localized(QStringLiteral("水印未能应用，请重试或取消")), true);
        return false;
    }
    m_draft.reset();
    m_host.hideBadge();
    m_host.refreshToolbar();
    m_host.updateHoverTracking();
    qCInfo(lcEditor).noquote() << "watermark applied"
                               << (applied ? watermarkPositionName(applied->position) : QStringLiteral("none"));
    // Copying is reported apart from the commit: the mark is in the image either way, so this is a
    // warning and the result stays true.
    if (!copied) {
        m_host.showBadge(foundation::localized(QStringLiteral("水印已保留，复制失败，请点复制重试")), true);
        return true;
    }
    play(foundation::FeedbackEvent::commit);
    m_host.showBadge(applied ? foundation::localized(QStringLiteral("已添加水印 · 可撤销"))
                             : foundation::localized(QStringLiteral("已移除水印 · 可撤销")),
                     false);
    return true;
}

void WatermarkMode::cancel()
{
    // Sizes and margins set during the mode remain saved after a cancel; what is dropped is the
    // draft, and the image is not touched.
    flushSettings();
    if (!m_draft) {
        return;
    }
    m_host.detachColorPanel();
    m_host.dismissPopup();
    resetOverlayFlags();
    m_draft.reset();
    m_host.hideBadge();
    play(foundation::FeedbackEvent::toggleOff);
    m_host.refreshToolbar();
    m_host.updateHoverTracking();
    m_host.focusCanvas();
    qCInfo(lcEditor) << "watermark mode off: cancelled";
}

skin::PirkMenuRows WatermarkMode::logoMenuRows()
{
    skin::PirkMenuRows rows;
    rows.append(skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("选择 Logo 图片…")), [this] { chooseLogo(); },
        QStringLiteral("photo.badge.plus")));
    rows.append(skin::PirkMenuRow::separator());
    const double current = m_draft ? m_draft->content.scale : 1;
    for (const auto& preset : annotations::watermarkSizePresets()) {
        // The size preset within 0.02 of the current scale is ticked, so 1.01 ticks a preset at
        // 1.0.
        rows.append(skin::PirkMenuRow::choice(preset.title(), std::abs(current - preset.value) < 0.02,
                                              [this, value = preset.value] {
                                                  // With forceText false, a new size leaves the logo
                                                  // in place.
                                                  setScale(false, true, false, value);
                                                  m_host.focusCanvas();
                                              }));
    }
    return rows;
}

skin::PirkMenuRows WatermarkMode::textMenuRows()
{
    skin::PirkMenuRows rows;
    rows.append(skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("设置水印文字…")), [this] { editText(); }, QStringLiteral("pencil")));
    rows.append(skin::PirkMenuRow::separator());
    const double current = m_draft ? m_draft->content.scale : 1;
    for (const auto& preset : annotations::watermarkSizePresets()) {
        rows.append(skin::PirkMenuRow::choice(preset.title(), std::abs(current - preset.value) < 0.02,
                                              [this, value = preset.value] {
                                                  // Here forceText is true, so picking a size from the
                                                  // text menu also turns a logo into text.
                                                  setScale(true, true, false, value);
                                                  m_host.focusCanvas();
                                              }));
    }
    return rows;
}

skin::PirkMenuRows WatermarkMode::colorMenuRows()
{
    skin::PirkMenuRows rows;
    const annotations::WatermarkColor current = m_draft ? m_draft->content.color : annotations::kDefaultWatermarkColor;
    bool matched = false;
    for (const auto& preset : annotations::watermarkColorPresets()) {
        const skin::PirkMenuRow row = skin::PirkMenuRow::colourChoice(
            preset.title(), preset.value.color(), preset.value == current, [this, colour = preset.value] {
                setColor(colour, true);
                m_host.focusCanvas();
            });
        matched = matched || preset.value == current;
        rows.append(row);
    }
    rows.append(skin::PirkMenuRow::separator());
    skin::PirkMenuRow custom = skin::PirkMenuRow::command(
        foundation::localized(QStringLiteral("自定义颜色…")),
        [this] {
            // Tested when the row is chosen, because the draft may have ended or taken a logo
            // since the menu was built.
            if (m_draft && !m_draft->content.hasLogo()) {
                m_host.openColorPanel(m_draft->content.color.color());
            }
        },
        QStringLiteral("eyedropper"));
    // The custom row is ticked when the current colour equals none of the presets.
    custom.checked = !matched;
    rows.append(custom);
    return rows;
}

skin::PirkMenuRows WatermarkMode::marginMenuRows()
{
    skin::PirkMenuRows rows;
    // The tick follows the horizontal margin, which setMargin keeps equal to the vertical one.
    const double current = m_draft ? m_draft->marginRatio : 0.04;
    for (const auto& preset : annotations::watermarkMarginPresets()) {
        rows.append(skin::PirkMenuRow::choice(watermarkMarginLabel(preset.value),
                                              std::abs(current - preset.value) < 0.001, [this, value = preset.value] {
                                                  setMargin(true, false, value);
                                                  m_host.focusCanvas();
                                              }));
    }
    return rows;
}

} // namespace vq::editor
