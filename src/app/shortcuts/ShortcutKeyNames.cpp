/*
 * Supplies the labels of the bindable keys and the smaller set of keys that may stand alone. The
 * label table doubles as the list of accepted keys: ShortcutBinding::validationMessage() refuses a
 * code that is not in it, so adding a label also makes a key bindable. The table is built on first
 * use and again when the interface language has changed. It lives in static variables without a
 * lock, which is why callers must stay on one thread.
 */
#include "app/shortcuts/ShortcutKeyNames.h"

#include "foundation/Localized.h"

namespace vq::app {

// A label does not identify a key: codes 24 and 81 both read "=", so two different bindings can
// look alike on screen. Compare key codes, not texts.
const QHash<quint16, QString>& shortcutKeyNames()
{
    // Some names are texts of the interface language: made again when that changes, so the menu
    // never shows a combination half in the former language.
    static QString language;
    static QHash<quint16, QString> names;
    if (!names.isEmpty() && language == foundation::preferredLocalization()) {
        return names;
    }
    language = foundation::preferredLocalization();
    // The same static hash is refilled, so a reference from an earlier call stays valid and shows
    // the new labels, but iterators kept across a language change do not.
    names = [] {
        QHash<quint16, QString> n{
            {0, "A"},
            {1, "S"},
            {2, "D"},
            {3, "F"},
            {4, "H"},
            {5, "G"},
            {6, "Z"},
            {7, "X"},
            {8, "C"},
            {9, "V"},
            {11, "B"},
            {12, "Q"},
            {13, "W"},
            {14, "E"},
            {15, "R"},
            {16, "Y"},
            {17, "T"},
            {18, "1"},
            {19, "2"},
            {20, "3"},
            {21, "4"},
            {22, "6"},
            {23, "5"},
            {24, "="},
            {25, "9"},
            {26, "7"},
            {27, QString(QChar(0x2212))},
            {28, "8"},
            {29, "0"},
            {30, "]"},
            {31, "O"},
            {32, "U"},
            {33, "["},
            {34, "I"},
            {35, "P"},
            {37, "L"},
            {38, "J"},
            {39, QString(QChar(0x2032))},
            {40, "K"},
            {41, ";"},
            {42, "\\"},
            {43, ","},
            {44, "/"},
            {45, "N"},
            {46, "M"},
            {47, "."},
            {50, "`"},
            // Return, Tab, Backspace, Esc and Delete read by their names, as on Linux keyboards.
            {36, "Enter"},
            {48, "Tab"},
            {51, "Backspace"},
            {53, "Esc"},
            {117, "Delete"},
            {67, QString(QChar(0x00D7))},
            {69, "+"},
            {75, QString(QChar(0x00F7))},
            {78, QString(QChar(0x2212))},
            {81, "="},
            {96, "F5"},
            {97, "F6"},
            {98, "F7"},
            {99, "F3"},
            {100, "F8"},
            {101, "F9"},
            {103, "F11"},
            {105, "F13"},
            {106, "F16"},
            {107, "F14"},
            {109, "F10"},
            {111, "F12"},
            {113, "F15"},
            {115, "Home"},
            {116, "Page Up"},
            {118, "F4"},
            {119, "End"},
            {120, "F2"},
            {121, "Page Down"},
            {122, "F1"},
            {123, QString(QChar(0x2190))},
            {124, QString(QChar(0x2192))},
            {125, QString(QChar(0x2193))},
            {126, QString(QChar(0x2191))},
        };
        n.insert(49, foundation::localized(QStringLiteral("空格")));
        n.insert(65, foundation::localized(QStringLiteral("小数点")));
        n.insert(76, foundation::localized(QStringLiteral("数字↩")));
        // The keypad digits 0 to 7 sit on codes 82 to 89, 8 and 9 on 91 and 92.
        for (int digit = 0; digit <= 9; ++digit) {
            // Digit 7 gives 82 + 7 = 89 and digit 8 gives 91 + 0 = 91. Code 90 is skipped, has no
            // label and so cannot be bound.
            const quint16 code = digit <= 7 ? 82 + digit : 91 + (digit - 8);
            n.insert(code, foundation::localized(QStringLiteral("数字{0}"), {digit}));
        }
        return n;
    }();
    return names;
}

const QSet<quint16>& modifierFreeShortcutKeys()
{
    // Each code here also needs a label in shortcutKeyNames(), because the label test comes first
    // in the validation. Nothing in the set depends on the language, so it is built once.
    static const QSet<quint16> keys{122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106};
    return keys;
}

} // namespace vq::app
