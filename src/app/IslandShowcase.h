#pragma once

#include <QString>
#include <QStringList>

namespace vq::app {

class ColorSampling;
class ShellPeers;

// The island states the program shows on request (--show-island), for a look at the island and
// for end-to-end tests before a capture flow reaches them.
QStringList islandShowcaseStates();

// Shows the state on the screen under the pointer and keeps it up while the program runs (the
// toasts would otherwise dismiss themselves). False for an unknown state.
bool showIslandShowcase(ShellPeers& peers, ColorSampling& colors, const QString& state);

} // namespace vq::app
