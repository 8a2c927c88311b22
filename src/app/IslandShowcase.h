#pragma once

#include <QString>
#include <QStringList>

namespace vq {

class PirkApp;

// The island states the program shows on request (--show-island), for a look at the island and
// for end-to-end tests before a capture flow reaches them.
QStringList islandShowcaseStates();

// Shows the state on the screen under the pointer and keeps it up while the program runs (the
// toasts would otherwise dismiss themselves). False for an unknown state.
bool showIslandShowcase(PirkApp& app, const QString& state);

} // namespace vq
