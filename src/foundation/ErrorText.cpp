/*
 * Rethrows the stored error to sort it by type, the program's own types before std::exception so
 * their texts win. The pointer must not be null.
 */
#include "foundation/ErrorText.h"

#include "foundation/PirkError.h"
#include "platform/PlatformError.h"

namespace vq::foundation {

QString errorText(const std::exception_ptr& error, const QString& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const PirkError& e) {
        return e.message();
    } catch (const platform::PlatformError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return fallback;
    }
}

} // namespace vq::foundation
