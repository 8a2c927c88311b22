#include "foundation/Pasteboard.h"

#include "foundation/FoundationLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"

namespace vq {

namespace {
std::function<void()>& retainedProviderReset()
{
    static std::function<void()> reset;
    return reset;
}
}

void setRetainedLazyPNGProviderReset(std::function<void()> reset)
{
    retainedProviderReset() = std::move(reset);
}

namespace {

void forgetRetainedProvider()
{
    if (const auto& reset = retainedProviderReset()) {
        reset();
    }
}

void copyPNG(const QImage& image, const std::optional<QByteArray>& png, bool served)
{
    forgetRetainedProvider();
    const QByteArray data = png ? *png : pngData(image);
    auto& clipboard = platform::service<platform::Clipboard>();
    if (!(served ? clipboard.writeServed(kPNGMimeType, data) : clipboard.write(kPNGMimeType, data))) {
        qCWarning(lcFoundation) << "the clipboard refused the PNG; its previous contents stay";
        throw PirkError(localized(QStringLiteral("剪贴板写入失败，请重试复制")));
    }
}

} // namespace

void copyPNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png)
{
    copyPNG(image, png, false);
}

void copyCapturePNGToPasteboard(const QImage& image, const std::optional<QByteArray>& png)
{
    copyPNG(image, png, true);
}

void noteCapturePNGOnPasteboard()
{
    forgetRetainedProvider();
}

} // namespace vq
