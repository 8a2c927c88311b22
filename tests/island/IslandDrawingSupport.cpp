/*
 * Supplies what the drawing tests share: screen geometries, a list of named island states, and an
 * off-screen renderer that turns one of each into an image. renderIsland sizes the island for the
 * sample, fixes the animated values, lets the caller adjust the inputs and then draws, returning
 * the picture with the inputs and the lines that did not fit. The two colour helpers at the end
 * serve to read a pixel back and to work out what a blend should give.
 */
#include "IslandDrawingSupport.h"

#include "island/IslandBodyDrawing.h"

#include <QPainter>

#include <memory>

namespace vq::island::test {

IslandGeometry floatingScreen()
{
    return defaultIslandGeometry();
}

// A screen with a notch, in coordinates that run upwards. The anchor is centred (656 + 100 = 756,
// half of 1512) and spans 942.5 to 973.5, so it ends 8.5 points below the top edge at 982. The top
// inset of 32 matches the gap between the visible frame's end at 950 and that edge.
IslandGeometry notchScreen()
{
    IslandGeometry g;
    g.screenFrame = QRectF(0, 0, 1512, 982);
    g.visibleFrame = QRectF(0, 0, 1512, 950);
    g.anchorRect = QRectF(656, 982 - 8.5 - 31, 200, 31);
    g.cutoutRect = g.anchorRect;
    g.isAnchorless = false;
    g.isBare = false;
    g.kind = IslandNotchKind::notch;
    g.topInset = 32;
    return g;
}

// Starts from notchScreen, so a value not set here is the same as there. The anchor is centred on
// the smaller screen (620 + 100 = 720) and touches its top edge, from 868 to 900, and the inset of
// 25 is 900 − 875.
IslandGeometry fallbackScreen()
{
    IslandGeometry g = notchScreen();
    g.screenFrame = QRectF(0, 0, 1440, 900);
    g.visibleFrame = QRectF(0, 0, 1440, 875);
    g.anchorRect = QRectF(620, 900 - 32, 200, 32);
    g.cutoutRect = g.anchorRect;
    g.kind = IslandNotchKind::fallback;
    g.topInset = 25;
    return g;
}

// Keeps the frames and the inset of notchScreen but has nothing to attach to: the empty anchor
// rectangle and the anchorless flag are set together and must agree.
IslandGeometry tallInsetScreen()
{
    IslandGeometry g = notchScreen();
    g.anchorRect = QRectF();
    g.isAnchorless = true;
    g.kind = IslandNotchKind::tallInset;
    return g;
}

// Lists the states to draw, each under its own name. The language changes only the texts that go
// through T; shortcuts, sizes and colour values are the same in both.
QList<IslandSample> islandSamples(bool english)
{
    const auto T = [english](const char* zh, const char* en) { return QString::fromUtf8(english ? en : zh); };
    using B = IslandButtonID;
    auto thumb = [](int w, int h, QColor a, QColor b) {
        auto image = std::make_shared<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
        QPainter p(image.get());
        p.fillRect(QRect(0, 0, w, h), a);
        p.fillRect(QRect(w / 4, h / 5, w / 2, h / 3), b);
        p.fillRect(QRect(w / 6, h * 3 / 5, w * 2 / 3, h / 12), b.darker(140));
        return SharedImage(image);
    };
    const SharedImage screenshot = thumb(300, 405, QColor(0xF4, 0xF1, 0xEA), QColor(0x3F, 0x64, 0xE8));
    const SharedImage strip = thumb(120, 360, QColor(0xFF, 0xFF, 0xFF), QColor(0x2E, 0xC4, 0xB6));

    // Filled by position: a field added to or moved within the struct shifts these values without
    // an error if the types still fit.
    RecordingSetupState setup{false,
                              QStringLiteral("1920 × 1080"),
                              true,
                              false,
                              true,
                              false,
                              QStringLiteral("1080p"),
                              QStringLiteral("Ctrl+Alt+R")};
    // This and the recording variants below copy a base state and change one flag, so a difference
    // between two pictures comes from that flag alone.
    RecordingSetupState setupStarting = setup;
    setupStarting.starting = true;
    RecordingState rec{QStringLiteral("1:23"), false, QStringLiteral("Ctrl+Alt+R"), true, true, false, false};
    RecordingState paused = rec;
    paused.paused = true;
    RecordingState saving = rec;
    saving.saving = true;
    RecordingState changing = rec;
    changing.pauseChanging = true;
    IslandInspectorData colours;
    for (const auto& c :
         {inspection::SampleColor::fromRGBA(0x2E, 0xC4, 0xB6), inspection::SampleColor::fromRGBA(0xE8, 0x5C, 0x36),
          inspection::SampleColor::fromRGBA(0x3F, 0x64, 0xE8, 128), inspection::SampleColor::fromRGBA(0xF5, 0xBC, 0x5C),
          inspection::SampleColor::fromRGBA(0x14, 0x16, 0x1C)}) {
        colours.colors.append(c);
    }
    // Counted from zero, so the second colour is selected. The third has an alpha of 128, which
    // covers the drawing of a see-through swatch.
    colours.selectedIndex = 1;
    IslandInspectorData both = colours;
    // The third number is the diagonal: 301 and 200 give about 361.4.
    both.measurement = IslandMeasurement{301, 200, 361.4, 2};
    both.copied = IslandInspectorCopyTarget::colorHex;
    IslandInspectorData sizeOnly;
    sizeOnly.measurement = IslandMeasurement{1440, 900, 1698.1, 1};
    IslandInspectorData oneColour;
    oneColour.colors.append(inspection::SampleColor::fromRGBA(0x0A, 0x84, 0xFF));

    // After the name and the state come the hovered and confirming flags, then two optional
    // buttons, hovered and pressed. Trailing values left out take their defaults, and the last
    // flag is set for the over-long toast alone.
    return {
        {"timed-setup", TimedSetupState{5, 0}, false, false, B::seconds(10), std::nullopt},
        {"timed-setup-full", TimedSetupState{10, 1}, false, false, std::nullopt, B::plain(B::timedStart)},
        {"recording-setup", setup, false, false, B::plain(B::recordingToggleMicrophone), std::nullopt},
        {"recording-setup-starting", setupStarting},
        {"countdown", CountdownState{3, 5, 0.4, T("截图", "Capture")}},
        {"countdown-start", CountdownState{5, 5, 0.0, T("截图", "Capture")}},
        {"recording", rec},
        {"recording-expanded", rec, true},
        {"recording-paused", paused},
        {"recording-saving", saving},
        {"recording-pause-changing", changing, true},
        {"recording-confirm-discard", rec, true, true, std::nullopt, B::plain(B::recordingDiscard)},
        {"scrolling", ScrollingState{42, 9000, strip, false, ScrollAutoSpeed::twice}, false, false,
         B::speed(ScrollAutoSpeed::fourTimes), std::nullopt},
        {"scrolling-paused", ScrollingState{1, 400, nullptr, true, ScrollAutoSpeed::half}},
        {"captured-actions", CapturedActionsState{QUuid(), screenshot, T("已复制", "Copied"), true}, false, false,
         B::action(IslandCapturedAction::save), std::nullopt},
        {"captured-actions-no-shelf", CapturedActionsState{QUuid(), screenshot, T("已复制", "Copied"), false}},
        {"empty-shelf", EmptyShelfState{true}},
        {"empty-shelf-no-undo", EmptyShelfState{false}},
        {"toast-plain", ToastState{IslandToastKind{}, T("已保存到图片", "Saved to Pictures"), std::nullopt}},
        {"toast-shelf-paused",
         ToastState{IslandToastKind::shelf(true), T("展示架已静音", "Shelf silenced"), std::nullopt}},
        {"toast-shelf-resumed",
         ToastState{IslandToastKind::shelf(false), T("展示架已恢复", "Shelf resumed"), std::nullopt}},
        {"toast-symbol",
         ToastState{IslandToastKind::symbolToast("doc.on.doc"), T("已复制文字", "Text copied"), std::nullopt}},
        {"toast-unknown-symbol",
         ToastState{IslandToastKind::symbolToast("no.such"), T("标题照常", "Title as usual"), std::nullopt}},
        {"toast-long",
         ToastState{IslandToastKind{}, T("这是一条非常非常长的提示", "This is a very, very long notice ").repeated(16),
                    std::nullopt},
         false, false, std::nullopt, std::nullopt, true},
        {"toast-copied-colour",
         ToastState{IslandToastKind::copied(inspection::SampleColor::fromRGBA(0xE8, 0x5C, 0x36)),
                    QStringLiteral("#E85C36"), std::nullopt}},
        {"toast-copied-colour-hovered",
         ToastState{IslandToastKind::copied(inspection::SampleColor::fromRGBA(0x2E, 0xC4, 0xB6)),
                    QStringLiteral("rgb(46, 196, 182)"), QStringLiteral("RGB")},
         true},
        {"inspector-colours", colours},
        {"inspector-size", sizeOnly},
        {"inspector-one-colour", oneColour},
        {"inspector-both", both},
        {"inspector-expanded", both, true, false, B::copy(IslandInspectorCopyTarget::pixelSize), std::nullopt},
        {"inspector-expanded-colours", colours, true, false, std::nullopt, B::plain(B::inspectorPickColor)},
        {"beckon", BeckonState{}},
    };
}

// Draws one sample in a single pass, with no window or clock, so equal arguments give the same
// inputs.
RenderedIsland renderIsland(const IslandGeometry& screen, const IslandSample& sample, bool dark, double scale,
                            const std::function<void(IslandDrawInputs&)>& adjust)
{
    static const IslandSizes sizes;
    RenderedIsland out;
    IslandDrawInputs& in = out.inputs;
    in.model.metrics = screen;
    in.model.state = sample.state;
    in.model.hovered = sample.hovered;
    in.model.confirmingDiscard = sample.confirmingDiscard;
    const QSizeF size = sizes.preferredSize(screen, sample.state, sample.hovered, sample.confirmingDiscard);
    // A state with no preferred size would leave nothing to draw on, so it gets 220 by 44 instead.
    in.model.bounds = QRectF(QPointF(0, 0), size.isEmpty() ? QSizeF(220, 44) : size);
    in.darkAppearance = dark;
    in.hoveredButton = sample.hoveredButton;
    in.pressedButton = sample.pressedButton;
    // The pulse, the wave and the sound levels are frozen at fixed values, because moving parts
    // would make two renderings differ.
    in.pulsePhase = 0.75;
    in.waveTime = 0.65;
    in.systemAudioLevel = 0.6;
    in.microphoneLevel = 0.35;
    // Runs after the defaults and before the image is made, so a caller may override any input,
    // the bounds included, and the image follows.
    if (adjust) {
        adjust(in);
    }
    // Bounds are in points and the image in pixels: 220 by 44 at scale 2 becomes 440 by 88.
    // Setting the pixel ratio afterwards lets the drawing code go on working in points.
    out.image = QImage((in.model.bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.image.setDevicePixelRatio(scale);
    // Clears the undefined pixels of a new image, so what the island leaves uncovered reads as
    // fully transparent.
    out.image.fill(Qt::transparent);
    // New for each call, so no rendering depends on what an earlier one cached.
    IslandDrawCache cache;
    QPainter painter(&out.image);
    IslandDrawContext context(painter, sizes, in, cache);
    drawIsland(context);
    // The context gathers these while drawing, so they are read only after drawIsland.
    out.truncatedLines = context.truncatedLines;
    out.clippedLines = context.clippedLines;
    return out;
}

// Takes a position in points and rounds down to a pixel: at ratio 2, (10.4, 5) reads pixel (20,
// 10). The point must lie inside the image, or Qt returns an invalid colour.
QColor pixelAt(const QImage& image, QPointF point)
{
    const double k = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * k), int(point.y() * k));
}

// Lays one colour over another as a painter would by default. White at half opacity over solid
// black gives a = 0.5 + 1 × 0.5 = 1 and 0.5 in each channel.
QColor over(const QColor& top, const QColor& bottom)
{
    const double ta = top.alphaF(), ba = bottom.alphaF();
    const double a = ta + ba * (1 - ta);
    // Both colours are fully transparent here, and going on would divide by zero.
    if (a <= 0) {
        return QColor(0, 0, 0, 0);
    }
    // Weights each channel by its own opacity, then divides by the total, since QColor keeps
    // channels that are not premultiplied.
    const auto mix = [&](double t, double b) { return (t * ta + b * ba * (1 - ta)) / a; };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())), float(a));
}

} // namespace vq::island::test
