// The note's editing views and the confirm pill: the editable bubble draws where the finished
// note draws, the pill's measures, hit tests and clicks.
#include "AnnotationsTestSupport.h"

#include "annotations/NoteConfirmPill.h"
#include "annotations/NoteDecoration.h"
#include "annotations/NoteDrawing.h"
#include "annotations/NoteInput.h"
#include "annotations/NotePreview.h"
#include "foundation/Localized.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

using namespace vq;
using namespace vq::annotations;
using namespace vq::test;

namespace {

using NoteViews = AnnotationsTest;

// Both the widget and the directly drawn image start from this same flat fill, so a difference
// between the two renderings can come only from how the note is drawn.
QImage backdrop(QSize size)
{
    // A new QImage holds uninitialised memory, so the fill has to come before anything is painted
    // or compared.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(70, 90, 110));
    return image;
}

// A widget showing an image one to one, as the canvas does at 100 %.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QImage image) : m_image(std::move(image)) { resize(m_image.size()); }

protected:
    // Painting at the origin without scaling makes widget coordinates equal image pixels, which
    // lets a grab of the widget be compared with an image pixel by pixel.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

// Returns the greatest difference found in any one colour channel, ignoring alpha. One shifted
// glyph edge therefore shows up even when the rest agrees. The area must lie inside both images,
// since pixel() is not defined outside them; an empty area gives 0.
int largestDifference(const QImage& a, const QImage& b, const QRect& area)
{
    int worst = 0;
    // QRect's bottom and right name the last row and column inside the rectangle, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

} // namespace

TEST_F(NoteViews, TheEditableBubbleDrawsItsTextWhereTheFinishedNoteDoes)
{
    const QSize size(480, 320);
    // Near the right edge: the body is clamped and the preview moves with it.
    for (const QPointF origin : {QPointF(60, 50), QPointF(460, 40)}) {
        const NoteAnnotation note = makeNote(QStringLiteral("Hello 你好\nsecond line"), origin, 22);
        Backdrop view(backdrop(size));
        NotePreview preview(&view);
        // The input gets the same two lines as the note, so the live bubble and the burnt one
        // carry equal text.
        preview.input()->setText(note.text);
        preview.configure(note, QSizeF(size), QTransform());
        preview.show();
        EXPECT_EQ(preview.bubbleFrame(), note.bodyRect(QSizeF(size)));

        // The grab is converted to the format of the burnt image before the two are compared and
        // stored.
        QImage live = view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage burnt = backdrop(size);
        drawNotes(burnt, {note});
        keepRendered(live, QStringLiteral("note-preview-%1.png").arg(int(origin.x())));
        keepRendered(burnt, QStringLiteral("note-burnt-%1.png").arg(int(origin.x())));
        // toAlignedRect rounds outwards and may reach past the image, so the area is cut to the
        // image before pixels are read. Up to 2 levels per channel are allowed for rounding.
        EXPECT_LE(largestDifference(live, burnt,
                                    note.bodyRect(QSizeF(size)).toAlignedRect().intersected(QRect(QPoint(), size))),
                  2)
            << "committing the note would move its text";
    }
}

TEST_F(NoteViews, TheDecorationDrawsAtAnyScaleAndAHoveredHandleGrowsALittle)
{
    NoteDecorationState state;
    state.note = makeNote("Deco", QPointF(40, 40), 20, QPointF(200, 150));
    state.imageSize = QSizeF(300, 200);
    // The 10 by 10 handle at (90, 70) has its centre at (95, 75), the pixel read below. The tip
    // handle is centred on the note's tip at (200, 150) in the same way.
    state.handle = QRectF(90, 70, 10, 10);
    state.tipHandle = QRectF(195, 145, 10, 10);
    state.drawConnector = true;
    // Scale 0 is the degenerate case: the handle's dot must still come out in the leader colour,
    // just as at scale 1.
    for (const double scale : {0.0, 1.0}) {
        state.viewScale = scale;
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        drawNoteDecoration(painter, state);
        painter.end();
        EXPECT_EQ(QColor(image.pixel(95, 75)), state.note->leaderColor) << "the handle's centre dot at scale " << scale;
    }
    // Hovered, the tip handle grows by at most 1.25 view points per side.
    state.viewScale = 1;
    // Only the tip's hover flag changes here; the rest of the state is kept from the last round of
    // the loop.
    state.tipHovered = true;
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    drawNoteDecoration(painter, state);
    painter.end();
    // The disc's radius grows from 5 to 6.25: 5.5 from the centre is white, 7.5 is not.
    EXPECT_GT(qRed(image.pixel(200, 144)), 200);
    // Pixel row 144 has its centre at 144.5, 5.5 above the tip at 150, and row 142 lies 7.5 above
    // it. A red value of 0 there means that the black background was left untouched.
    EXPECT_EQ(qRed(image.pixel(200, 142)), 0);
}

TEST_F(NoteViews, ThePillMeasuresFollowItsScale)
{
    const NoteConfirmPillLayout plain(1, foundation::localized(QStringLiteral("确定")), false);
    EXPECT_EQ(plain.gap(), 2.5);
    EXPECT_EQ(plain.height(), 29);
    EXPECT_EQ(plain.secondaryWidth(), 24);
    const NoteConfirmPillLayout editing(1, foundation::localized(QStringLiteral("完成")), true);
    // While editing, the second segment holds the cancel word: its width is the text plus 15, at
    // least 24, rounded up to a whole number.
    EXPECT_EQ(editing.secondaryWidth(),
              std::ceil(std::max(
                  24.0, 15 + measureTextWidth(foundation::localized(QStringLiteral("取消")), editing.cancelFont()))));
    // With a gap of 2.5, the 7.5 equals three gaps, added to the widths of the two segments.
    EXPECT_EQ(plain.preferredSize(), QSizeF(plain.confirmWidth() + 7.5 + 24, 29));
    // A tenth of the plain measures would be a height of 2.9 and a gap of 0.25; the results 20 and
    // 2 show that both have a lower limit.
    const NoteConfirmPillLayout small(0.1, QString(), false);
    EXPECT_EQ(small.height(), 20);
    EXPECT_EQ(small.gap(), 2);

    struct Case {
        double reference, width, height, current, expected;
    };
    // The fourth value is the scale in use. A result very close to it gives that scale back, so
    // tiny changes do not resize the pill. Too little width or too little height is each enough
    // alone to bring the scale down to 0.64.
    for (const Case& c : {
             Case{36, 400, 400, 1, 1}, // a 18-pixel note at 100 %
             Case{36, 85.75, 400, 1, 0.64}, // too narrow for more than the floor
             Case{36, 400, 43.5, 1, 0.64}, Case{1000, 400, 400, 1, 1.9}, // the ceiling
             Case{37, 400, 400, 1, 1}, // 1.02: within 0.004? no: replaced below
             Case{36.1, 400, 400, 1, 1}, // within 0.004 of the current value: kept
         }) {
        const double got = NoteConfirmPillLayout::scaleFor(c.reference, c.width, c.height, c.current);
        if (c.reference == 37) {
            EXPECT_NEAR(got, 1.02, 1e-9);
        } else {
            EXPECT_NEAR(got, c.expected, 1e-9) << c.reference << " " << c.width << " " << c.height;
        }
    }
}

TEST_F(NoteViews, APillClickCountsOnlyWhenReleasedOnThePressedSegment)
{
    NoteConfirmPill pill;
    // The preferred size can be fractional and is rounded for the widget, so the hit tests below
    // take their bounds from the widget's real size.
    pill.resize(pill.preferredSize().toSize());
    int confirms = 0;
    int secondaries = 0;
    QObject::connect(&pill, &NoteConfirmPill::confirmed, [&] { ++confirms; });
    QObject::connect(&pill, &NoteConfirmPill::secondaryChosen, [&] { ++secondaries; });
    const NoteConfirmPillLayout layout = pill.layout();
    const QSizeF bounds = pill.size();
    // The dividing line runs through the middle of the gap. A point exactly on it belongs to the
    // confirm segment, and 0.01 further right belongs to the secondary one.
    const double split = layout.confirmRect(bounds).right() + layout.gap() / 2;
    EXPECT_EQ(layout.segmentAt(QPointF(split, 10), bounds), NoteConfirmPill::Segment::confirm);
    EXPECT_EQ(layout.segmentAt(QPointF(split + 0.01, 10), bounds), NoteConfirmPill::Segment::secondary);
    EXPECT_EQ(layout.segmentAt(QPointF(-1, 10), bounds), NoteConfirmPill::Segment::none);

    // A release reports no buttons held, because the left button is already up by then. sendEvent
    // delivers at once, so the counters can be checked on the next line and the event may live on
    // the stack.
    const auto mouse = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, pill.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&pill, &event);
    };
    const QPointF confirm(8, 14);
    const QPointF secondary(bounds.width() - 8, 14);
    mouse(QEvent::MouseButtonPress, confirm);
    EXPECT_EQ(pill.pressedSegment(), NoteConfirmPill::Segment::confirm);
    // Dragging to the other segment and letting go there must trigger neither action; checking the
    // sum covers both counters.
    mouse(QEvent::MouseMove, secondary);
    mouse(QEvent::MouseButtonRelease, secondary);
    EXPECT_EQ(confirms + secondaries, 0);
    // A full click straight after the abandoned one shows that no pressed state was left behind.
    mouse(QEvent::MouseButtonPress, confirm);
    mouse(QEvent::MouseButtonRelease, confirm);
    EXPECT_EQ(confirms, 1);
    mouse(QEvent::MouseButtonPress, secondary);
    mouse(QEvent::MouseButtonRelease, secondary);
    EXPECT_EQ(secondaries, 1);

    // The label supplies the first word and the editing mode the second: it turns from deleting
    // the note to cancelling.
    EXPECT_EQ(pill.accessibilityText(), "确定 · 删除注释");
    pill.setLabel(foundation::localized(QStringLiteral("完成")));
    pill.setEditingMode(true);
    EXPECT_EQ(pill.toolTip(), "完成 · 取消");
}
