/*
 * Finds sensitive areas of the picture on a worker thread and commits them to the document as
 * smart masks; the same button cancels a run or takes the masks off again. start() raises
 * m_operation, makes a cancellation object and gives the worker copies of all it needs. finish()
 * returns on the main thread and applies the rectangles only while that number is still current.
 * abandon() makes a run stale for both cancelling and destruction. Masks go on and off by
 * committing a changed copy of the document's state.
 */
#include "editor/SmartRedaction.h"

#include "editor/EditorActionHost.h"
#include "editor/EditorDocument.h"
#include "editor/EditorLog.h"
#include "editor/MaskRendering.h"
#include "editor/SensitiveRegions.h"
#include "editor/SensitiveText.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/OffMain.h"
#include "foundation/PirkError.h"
#include "platform/PlatformError.h"
#include "platform/Services.h"
#include "platform/TextRecognizer.h"

#include <cstring>

namespace vq::editor {

namespace {

// The source with the user's shapes left out; the source itself when it has none.
QImage pixelsUnderShapes(const EditorState& state)
{
    const auto& shapes = state.shapePresentation;
    const QImage& source = state.source;
    // A base of another size would not line up with the source pixel for pixel, so such a record
    // is passed over.
    if (!shapes || shapes->shapes.isEmpty() || shapes->base.size() != source.size()) {
        return source;
    }
    if (shapes->rects.isEmpty()) {
        return shapes->base;
    }
    // The masks drawn since the first shape are in the source only: their pixels come from there,
    // row by row (the painter's range ends at 32,767 rows).
    constexpr QImage::Format format = QImage::Format_RGBA8888_Premultiplied;
    const QImage masked = source.format() == format ? source : source.convertToFormat(format);
    // Both images must share one format of four bytes per pixel, because rows are copied as raw
    // bytes. The result has its own pixels, so writing into it leaves the record's base as it was.
    QImage image = shapes->base.format() == format ? shapes->base.copy() : shapes->base.convertToFormat(format);
    // Qt reports a failed allocation as a null image, which has no rows to copy from or into.
    if (image.isNull() || masked.isNull()) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
    }
    for (const QRectF& rect : shapes->rects) {
        const QRect fill = maskFillRect(rect, source.size());
        // QRect::bottom() is the last row inside the rectangle, hence the <=: a top of 10 and a
        // height of 3 copy rows 10, 11 and 12. A left edge of 5 starts at byte 20 of each row.
        for (int y = fill.top(); !fill.isEmpty() && y <= fill.bottom(); ++y) {
            std::memcpy(image.scanLine(y) + qsizetype(fill.left()) * 4,
                        masked.constScanLine(y) + qsizetype(fill.left()) * 4, size_t(fill.width()) * 4);
        }
    }
    return image;
}

} // namespace

QImage recognitionImage(const EditorState& state)
{
    // Notes are part of what the user sees, so their text is recognised too.
    return renderNotesIntoImage(pixelsUnderShapes(state), state.notes);
}

SmartRedaction::SmartRedaction(EditorDocument& document, EditorActionHost& host, Recognize recognize, QObject* parent)
    : QObject(parent), m_document(document), m_host(host), m_recognize(std::move(recognize))
{
    if (!m_recognize) {
        // The recogniser the run started with serves it to the end.
        auto recognizer = platform::sharedService<platform::TextRecognizer>();
        // The models load with the first run's read.
        const QStringList languages = recognitionLanguages();
        // The recogniser and the languages are captured by value, so the worker's copy of this
        // function never reaches back into the SmartRedaction object.
        m_recognize = [recognizer, languages](const QImage& image, RecognitionCancellation* cancellation) {
            return detectSensitiveRegions(*recognizer, image, cancellation, languages);
        };
    }
}

SmartRedaction::~SmartRedaction()
{
    abandon();
}

void SmartRedaction::abandon()
{
    // Raising the number makes a result still on its way stale, even if the worker finishes before
    // it notices the cancellation. With no run going this changes nothing else.
    ++m_operation;
    // The member is emptied before cancel() is called, so running() is already false by then.
    if (auto cancellation = std::exchange(m_cancellation, nullptr)) {
        cancellation->cancel();
    }
}

void SmartRedaction::toggle()
{
    // The run is tested first: while one is going, a press cancels it whether or not the state
    // holds smart masks.
    if (running()) {
        cancel();
    } else if (!m_document.state().smartRects.isEmpty()) {
        removeSmartMasks();
    } else {
        start();
    }
}

void SmartRedaction::cancel()
{
    abandon();
    m_host.setRecognizing(false);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
    qCInfo(lcEditor) << "smart redaction cancelled";
    m_host.showOutcome(foundation::localized(QStringLiteral("已取消智能识别")), false);
}

void SmartRedaction::removeSmartMasks()
{
    m_host.leaveEditingModes();
    EditorState next = m_document.state();
    next.smartRects.clear();
    std::optional<EditorOutcome> failure;
    try {
        // render() is evaluated before commit() is entered, so if it throws, the document has not
        // been touched. A thrown error and a returned one both end up in failure and are reported
        // in one place.
        failure = m_document.commit(next, next.render(), true);
    } catch (const foundation::PirkError& error) {
        failure = EditorOutcome{error.message(), true, std::nullopt};
    }
    if (failure) {
        qCWarning(lcEditor) << "the smart masks were not removed cleanly:" << failure->badge;
        m_host.showOutcome(failure->badge, true);
        return;
    }
    m_host.refreshToolbar();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
    m_host.showOutcome(foundation::localized(QStringLiteral("已取消智能打码，手动修改保留")), false);
}

void SmartRedaction::start()
{
    m_host.leaveEditingModes();
    try {
        // If this throws, the card theme and the displayed image stay as they are, and recognition
        // still goes ahead.
        const QImage flat = m_document.renderCurrentState();
        m_document.setCardTheme(CardTheme::none);
        m_document.setDisplayed(flat);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the live state did not render before recognition:" << error.message();
        m_host.showOutcome(error.message(), true);
    }
    const quint64 operation = ++m_operation;
    m_cancellation = std::make_shared<RecognitionCancellation>();
    m_host.setRecognizing(true);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toolSelect);
    m_host.showOutcome(foundation::localized(QStringLiteral("正在识别数字和敏感信息 · 再点可取消")), false);

    // The plain source is what gets read if composing the picture without shapes and with notes
    // fails.
    QImage image = m_document.state().source;
    try {
        image = recognitionImage(m_document.state());
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "recognising the edited picture as it stands:" << error.message();
    }
    // The style is fixed here and travels with the run, so a later change of the setting does not
    // affect its masks. The mask colour, in contrast, is read when the result arrives.
    const MaskStyle style = redactionStyleIsMosaic() ? MaskStyle::mosaic : MaskStyle::black;
    qCInfo(lcEditor) << "smart redaction started" << image.size();

    // The worker shares ownership of the cancellation object, so the pointer it passes on stays
    // valid after abandon() has emptied the member.
    auto cancellation = m_cancellation;
    auto recognize = m_recognize;
    using Found = std::optional<QList<QRectF>>;
    // An absent value means the run was cancelled or failed; an empty list means it succeeded and
    // found nothing. finish() tells the two apart.
    auto work = [image, cancellation, recognize]() -> Found {
        Found rects;
        try {
            rects = recognize(image, cancellation.get());
        } catch (const RecognitionCancelled&) {
        } catch (const foundation::PirkError& error) {
            qCWarning(lcEditor) << "recognition failed:" << error.message();
        } catch (const platform::PlatformError& error) {
            qCWarning(lcEditor) << "recognition failed:" << error.description();
        } catch (const std::exception& error) {
            qCWarning(lcEditor) << "recognition failed:" << error.what();
        }
        return rects;
    };
    // Back on the main thread; a gone editor drops the result.
    foundation::runOffMain(this, std::move(work),
                           [this, operation, style](Found rects) { finish(operation, style, std::move(rects)); });
}

void SmartRedaction::finish(quint64 operation, MaskStyle style, std::optional<QList<QRectF>> rects)
{
    // Example: run 5 is cancelled, which makes the number 6, and the next start makes it 7. The
    // late result of run 5 then fails this test although m_cancellation is set again.
    if (operation != m_operation || !m_cancellation) {
        qCInfo(lcEditor) << "a superseded recognition result was dropped";
        return;
    }
    // From here the run counts as over, so the next press of the button removes the masks rather
    // than cancelling.
    m_cancellation.reset();
    m_host.setRecognizing(false);
    if (!rects) {
        qCInfo(lcEditor).noquote() << kFinishedLog << "failed";
        m_host.showOutcome(foundation::localized(QStringLiteral("识别失败，可手动打码")), true);
        return;
    }
    qCInfo(lcEditor).noquote() << kFinishedLog << rects->size();
    if (rects->isEmpty()) {
        m_host.showOutcome(foundation::localized(QStringLiteral("未发现数字或敏感信息，可手动补打码")), false);
        return;
    }
    // The state is read now and not at the start of the run, so changes committed meanwhile are
    // kept. The found rectangles replace any earlier smart ones.
    EditorState next = m_document.state();
    next.smartRects = *rects;
    next.smartStyle = style;
    next.smartMaskColor = m_document.maskColor();
    std::optional<EditorOutcome> failure;
    try {
        failure = m_document.commit(next, next.render(), true);
    } catch (const foundation::PirkError& error) {
        failure = EditorOutcome{error.message(), true, std::nullopt};
    }
    if (failure) {
        qCWarning(lcEditor) << "the smart masks were not applied:" << failure->badge;
        m_host.refreshToolbar();
        m_host.showOutcome(foundation::localized(QStringLiteral("识别失败，可手动打码")), true);
        return;
    }
    m_host.refreshToolbar();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::commit);
    m_host.showOutcome(foundation::localized(QStringLiteral("已智能打码 {0} 处 · 再点可取消"), {rects->size()}), false);
}

} // namespace vq::editor
