#pragma once

#include <QString>

#include <optional>

namespace vq::platform {

// The private per-user temporary folder: $XDG_RUNTIME_DIR/vorquell, else /tmp/vorquell-<uid>.
// Created 0700 on first use; a folder that is a symbolic link, belongs to someone else or is
// open to others is refused, and "vorquell-runtime" in the user's cache folder ($XDG_CACHE_HOME,
// else ~/.cache) taken instead, under the same checks. nullopt when both are refused, with the
// reasons in *error when given.
std::optional<QString> privateTemporaryFolder(QString* error = nullptr);

} // namespace vq::platform
