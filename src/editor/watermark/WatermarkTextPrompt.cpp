/*
 * Shows a small panel that asks for a text and a size, and waits for the answer. The constructor
 * measures the localized texts and places every child by hand, which it does once because the
 * window has a fixed size. Clicks and the Return and Escape keys all end in finish, which records
 * the answer, hides the panel and emits closed. showWatermarkTextPrompt waits for that signal in a
 * nested event loop and reads the result while the prompt is still on its stack.
 */
#include "editor/watermark/WatermarkTextPrompt.h"

#include "annotations/WatermarkTypes.h"
#include "editor/watermark/WatermarkPromptButton.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/toolbar/SliderSettings.h"

#include <QEventLoop>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

// The widest the panel's content grows for long texts; the instruction wraps beyond it.
constexpr double kMaxInnerWidth = 560;

// The parent owns the label. QLabel draws its text with the palette's WindowText role, so the
// colour is set there.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QColor& colour, const QRect& frame)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    l->setGeometry(frame);
    return l;
}

// A plain panel with a rounded fill behind the field and the chip row.
class RoundedBox : public QWidget {
public:
    RoundedBox(QWidget* parent, QColor fill, double radius, std::optional<QColor> border)
        : QWidget(parent), m_fill(fill), m_radius(radius), m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 0.8 is half the 1.6 pen, so the whole stroke falls inside the widget and is
        // not clipped at its edges.
        const QRectF r = QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8);
        painter.fillPath(skin::continuousRoundedRectPath(r, m_radius), m_fill);
        if (m_border) {
            painter.strokePath(skin::continuousRoundedRectPath(r, m_radius), QPen(*m_border, 1.6));
        }
    }

private:
    QColor m_fill;
    double m_radius;
    std::optional<QColor> m_border;
};

} // namespace

// A NaN or infinite scale becomes 1.0 before the clamp, so m_scale can differ from what the caller
// passed even if nothing is clicked.
WatermarkTextPrompt::WatermarkTextPrompt(const QString& text, double scale)
    : m_scale(skin::kWatermarkTextScaleSetting.clamp(std::isfinite(scale) ? scale : 1.0))
{
    setObjectName(QStringLiteral("vorquell-watermark-text"));
    setWindowTitle(foundation::localized(QStringLiteral("水印文字")));
    // Leaves the corners outside the rounded shape filled by paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Sized by its texts: every language's instruction, size chips and buttons fit whole.
    const QString instruction = foundation::localized(QStringLiteral("设置文字与字号，再点图片位置或涂抹铺满"));
    const QString sizeTitle = foundation::localized(QStringLiteral("字号"));
    const QString cancelTitle = foundation::localized(QStringLiteral("取消"));
    const QString confirmTitle = foundation::localized(QStringLiteral("确定"));
    const auto& presets = annotations::watermarkSizePresets();
    const qsizetype n = presets.size();
    // Rounded up, because the widths are cut to int further down and a lost fraction could clip
    // the last glyph.
    const auto textWidth = [](const QFont& font, const QString& text) {
        return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    };
    // One width for every chip: the widest title plus 14, but at least 40.
    double chipWidth = 40;
    for (const auto& preset : presets) {
        chipWidth = std::max(chipWidth, textWidth(skin::interfaceFont(12, QFont::DemiBold), preset.title()) + 14);
    }
    const QFont sizeFont = skin::interfaceFont(12.5, QFont::Medium);
    const double sizeWidth = std::max(44.0, textWidth(sizeFont, sizeTitle) + 4);
    const QFont buttonFont = skin::interfaceFont(14, QFont::DemiBold);
    const double cancelWidth = std::max(80.0, textWidth(buttonFont, cancelTitle) + 32);
    const double confirmWidth = std::max(96.0, textWidth(buttonFont, confirmTitle) + 32);
    // Padding of 4 at both ends, n chips and n - 1 gaps of 4. Five chips of 40 would need 8 + 200
    // + 16 = 224.
    const double rowNeeded = 8 + double(n) * chipWidth + 4.0 * double(n - 1);
    // The wider of the size row and the button row decides, with 352 as the least and
    // kMaxInnerWidth as the most.
    const double inner =
        std::min(std::max({352.0, sizeWidth + 2 + rowNeeded, cancelWidth + 10 + confirmWidth}), kMaxInnerWidth);
    label(this, foundation::localized(QStringLiteral("水印文字")), skin::interfaceFont(17, QFont::DemiBold), Qt::white,
          QRect(24, 22, int(inner), 26));
    QLabel* hint =
        label(this, instruction, skin::interfaceFont(12.5), skin::rgbColor(0x8C8F98), QRect(24, 50, int(inner), 20));
    hint->setWordWrap(true);
    // Wrapping has to be on before this call, or the height would be that of a single line.
    // Everything below is placed from the result: a hint of 20 puts the box at 78, the chip row at
    // 128, the buttons at 178 and the window's height at 232.
    const int hintHeight = std::max(20, hint->heightForWidth(int(inner)));
    hint->resize(int(inner), hintHeight);
    const int boxTop = 50 + hintHeight + 8;
    auto* box = new RoundedBox(this, skin::rgbColor(0x18191D), 10, skin::paletteAccentBlue());
    box->setGeometry(24, boxTop, int(inner), 40);
    // The field is a child of the box, so its geometry is relative to the box and not to the
    // window.
    m_field = new QLineEdit(text, box);
    m_field->setGeometry(10, 8, int(inner) - 20, 24);
    m_field->setFrame(false);
    m_field->setFont(skin::interfaceFont(15));
    // The box already draws an accent border, so the native focus ring on macOS is turned off.
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    // Lets eventFilter see Return and Escape before the line edit handles them.
    m_field->installEventFilter(this);
    const int rowTop = boxTop + 50;
    label(this, sizeTitle, sizeFont, skin::rgbColor(0xA0A4AE), QRect(24, rowTop + 7, int(sizeWidth), 18));
    auto* row = new RoundedBox(this, skin::rgbColor(0x18191D), 9, std::nullopt);
    const double rowLeft = 24 + sizeWidth + 2;
    const double rowWidth = 24 + inner - rowLeft;
    row->setGeometry(int(rowLeft), rowTop, int(rowWidth), 32);
    // The chips share the space the row really has. With inner 352 and sizeWidth 44 the row is 306
    // wide, so five chips would get (306 - 8 - 16) / 5 = 56.4 each.
    const double w = (std::floor(rowWidth) - 8 - 4.0 * double(n - 1)) / double(n);
    for (qsizetype i = 0; i < n; ++i) {
        auto* chip = new WatermarkPromptButton(presets[i].title(), WatermarkPromptButton::Style::chip, row);
        // Each position is computed from the index and rounded only at the end, so rounding errors
        // do not add up along the row.
        const double x = 4 + double(i) * (w + 4);
        chip->setGeometry(QRectF(x, 3, w, 26).toRect());
        // A scale that lies 0.02 or more from every preset leaves all chips unselected, yet it
        // stays in m_scale and is returned unless a chip is clicked.
        chip->setSelected(std::abs(m_scale - presets[i].value) < 0.02);
        // The loop over m_chips runs at click time, when the list is complete, and keeps at most
        // one chip selected.
        connect(chip, &WatermarkPromptButton::chosen, this, [this, chip, value = presets[i].value] {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
            m_scale = value;
            for (WatermarkPromptButton* other : std::as_const(m_chips)) {
                other->setSelected(other == chip);
            }
        });
        m_chips.append(chip);
    }
    const int buttonsTop = rowTop + 50;
    const double right = 24 + inner;
    m_cancel = new WatermarkPromptButton(cancelTitle, WatermarkPromptButton::Style::plain, this);
    m_cancel->setGeometry(int(right - confirmWidth - 10 - cancelWidth), buttonsTop, int(cancelWidth), 36);
    connect(m_cancel, &WatermarkPromptButton::chosen, this, [this] { finish(false); });
    m_confirm = new WatermarkPromptButton(confirmTitle, WatermarkPromptButton::Style::accent, this);
    m_confirm->setGeometry(int(right - confirmWidth), buttonsTop, int(confirmWidth), 36);
    connect(m_confirm, &WatermarkPromptButton::chosen, this, [this] { finish(true); });
    setFixedSize(int(std::ceil(inner)) + 48, buttonsTop + 36 + 18);
    // Gives the keys the same meaning as eventFilter gives them for the field; false leaves any
    // other key unhandled.
    onKey = [this](QKeyEvent* event) {
        if (event->key() == Qt::Key_Escape) {
            finish(false);
            return true;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            finish(true);
            return true;
        }
        return false;
    };
}

bool WatermarkTextPrompt::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Escape in the field confirm and cancel. While an input method composes, it
    // takes those keys itself before they become key events.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Returning true afterwards keeps the key from reaching the line edit.
            finish(true);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            finish(false);
            return true;
        }
    }
    return skin::FloatingWindow::eventFilter(watched, event);
}

void WatermarkTextPrompt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(skin::continuousRoundedRectPath(QRectF(rect()), 14), skin::paletteGraphite());
}

// Only the first call counts, so closed is emitted once and a later click or key cannot turn a
// cancel into a confirm. The answer is stored before the signal, so result is ready for whoever
// receives it.
void WatermarkTextPrompt::finish(bool accepted)
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_accepted = accepted;
    hide();
    // A chip clicked after this point can no longer change m_scale, and with it the result.
    for (WatermarkPromptButton* chip : std::as_const(m_chips)) {
        disconnect(chip, &WatermarkPromptButton::chosen, this, nullptr);
    }
    Q_EMIT closed();
}

// None before the prompt is finished as well as after a cancel, since m_accepted starts false. A
// confirmed empty text is still returned as a value.
std::optional<std::pair<QString, double>> WatermarkTextPrompt::result() const
{
    if (!m_accepted) {
        return std::nullopt;
    }
    return std::make_pair(m_field->text(), m_scale);
}

std::optional<std::pair<QString, double>> showWatermarkTextPrompt(const QString& text, double scale)
{
    WatermarkTextPrompt prompt(text, scale);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The constructor fixed the size, so the width and height are already final before the
        // window is shown.
        prompt.move(area.center() - QPoint(prompt.width() / 2, prompt.height() / 2));
    }
    QEventLoop loop;
    QObject::connect(&prompt, &WatermarkTextPrompt::closed, &loop, &QEventLoop::quit);
    prompt.show();
    prompt.raise();
    prompt.activateWindow();
    prompt.field()->setFocus();
    // Typing replaces the old text at once.
    prompt.field()->selectAll();
    loop.exec();
    return prompt.result();
}

} // namespace vq::editor
