// vq-press-keys <chord>
// Presses a chord such as "ctrl+alt+v" or "Return" with XTest and prints the monotonic clock, in
// seconds, at the moment its last key went out: the clock of the program's "%{time boot}" log
// stamps, so a script can line the press up with what the program logged after it.
#include "XTestKeys.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The few key names the benchmarks press; a single character is its own key symbol.
xcb_keysym_t symbolOf(const std::string& name)
{
    if (name == "ctrl") {
        return 0xffe3; // Control_L
    }
    if (name == "alt") {
        return 0xffe9; // Alt_L
    }
    if (name == "shift") {
        return 0xffe1; // Shift_L
    }
    if (name == "Return") {
        return 0xff0d;
    }
    if (name == "Escape") {
        return 0xff1b;
    }
    if (name.size() == 1) {
        return xcb_keysym_t(static_cast<unsigned char>(name[0]));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vq-press-keys <chord, e.g. ctrl+alt+v>\n");
        return 2;
    }
    std::vector<xcb_keysym_t> keys;
    const std::string chord = argv[1];
    for (size_t start = 0; start <= chord.size();) {
        const size_t end = chord.find('+', start);
        const std::string name = chord.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const xcb_keysym_t symbol = symbolOf(name);
        if (!symbol) {
            std::fprintf(stderr, "vq-press-keys: unknown key '%s'\n", name.c_str());
            return 2;
        }
        keys.push_back(symbol);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    benchkeys::XTestKeyboard keyboard;
    if (!keyboard.ok()) {
        std::fprintf(stderr, "vq-press-keys: no X display for XTest\n");
        return 1;
    }
    double pressedAt = 0;
    keyboard.chord(keys, [&pressedAt] { pressedAt = monotonicSeconds(); });
    std::printf("%.6f\n", pressedAt);
    return 0;
}
