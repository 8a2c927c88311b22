/*
 * Turns the bindings into JSON and back and chooses the set the program begins with. Loading
 * decodes the data, pads a shorter list to the present number of actions and then validates the
 * whole set. If decoding or validation fails, the defaults replace the complete list, not just the
 * bad entry. The position in the array is the only link between an entry and its action, so the
 * order must stay stable.
 */
#include "app/shortcuts/ShortcutStorage.h"

#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutValidation.h"
#include "platform/Preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vq::app {

namespace {

using Json = nlohmann::ordered_json;

// An integer member within 0..max; whole floating-point numbers count as integers.
std::optional<quint64> unsignedMember(const Json& object, const char* name, quint64 max)
{
    const auto it = object.find(name);
    if (it == object.end()) {
        return std::nullopt;
    }
    if (it->is_number_unsigned()) {
        const auto v = it->get<quint64>();
        return v <= max ? std::optional(v) : std::nullopt;
    }
    // 12.0 is taken as 12, while 12.5 is refused. The range is tested before the cast, because
    // converting a double that does not fit an integer type is undefined.
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (d >= 0 && d <= static_cast<double>(max) && std::floor(d) == d) {
            return static_cast<quint64>(d);
        }
    }
    return std::nullopt; // negative, fractional or not a number
}

} // namespace

QByteArray encodeShortcutBindings(const ShortcutBindings& bindings)
{
    Json array = Json::array();
    for (const auto& binding : bindings) {
        if (binding) {
            array.push_back(Json{{"keyCode", binding->keyCode}, {"modifiers", binding->modifiers}});
        } else {
            // The null holds the place of an action without a shortcut; leaving it out would shift
            // the later entries to other actions.
            array.push_back(nullptr);
        }
    }
    return QByteArray::fromStdString(array.dump());
}

std::optional<ShortcutBindings> decodeShortcutBindings(const QByteArray& data)
{
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // test catches.
    const Json document = Json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_array()) {
        return std::nullopt;
    }
    ShortcutBindings bindings;
    for (const Json& element : document) {
        if (element.is_null()) {
            bindings.append(std::nullopt);
            continue;
        }
        if (!element.is_object()) {
            return std::nullopt;
        }
        const auto keyCode = unsignedMember(element, "keyCode", std::numeric_limits<quint16>::max());
        const auto modifiers = unsignedMember(element, "modifiers", std::numeric_limits<quint32>::max());
        if (!keyCode || !modifiers) {
            return std::nullopt;
        }
        // The limits given to unsignedMember() match the two field types, so these casts cut
        // nothing off.
        bindings.append(ShortcutBinding{static_cast<quint16>(*keyCode), static_cast<quint32>(*modifiers)});
    }
    return bindings;
}

ShortcutBindings padShortcutBindings(ShortcutBindings bindings)
{
    // An empty list is not filled up: it fails the length check in loadShortcutBindings(), which
    // then takes the defaults. A list that is too long fails there as well.
    if (bindings.isEmpty() || bindings.size() >= kShortcutActionCount) {
        return bindings;
    }
    QList<ShortcutBinding> taken;
    for (const auto& b : std::as_const(bindings)) {
        if (b) {
            taken.append(*b);
        }
    }
    const ShortcutBindings& defaults = defaultShortcutBindings();
    for (int i = bindings.size(); i < kShortcutActionCount; ++i) {
        // Each missing action needs a default that is not empty, since it is read without a test.
        // With seven of nine entries stored and the eighth action's default already used by the
        // first, the eighth stays empty and the ninth still gets its own default if that is free.
        const ShortcutBinding fallback = *defaults[i];
        if (taken.contains(fallback)) {
            bindings.append(std::nullopt);
        } else {
            bindings.append(fallback);
            taken.append(fallback);
        }
    }
    return bindings;
}

ShortcutBindings loadShortcutBindings(const platform::Preferences& preferences)
{
    const auto data = preferences.dataValue(kShortcutsPreferenceKey);
    if (!data) {
        return defaultShortcutBindings();
    }
    const auto decoded = decodeShortcutBindings(*data);
    if (!decoded) {
        return defaultShortcutBindings();
    }
    ShortcutBindings bindings = padShortcutBindings(*decoded);
    // This has to follow the padding, because a set with fewer entries than actions counts as
    // invalid.
    if (!shortcutSetValidationMessage(bindings).isEmpty()) {
        return defaultShortcutBindings();
    }
    return bindings;
}

} // namespace vq::app
