/*
 * Walks the whole key table to show that a key code, a keysym and a Qt key each identify a single
 * entry, so lookups in either direction lead back to the same row. Separate checks pin how Qt
 * modifiers turn into bits and which keys count as modifiers only.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>
#include <QSet>
#include <gtest/gtest.h>

using namespace vq::platform;

TEST(KeyCodes, TheTableMapsEachWayWithoutAmbiguity)
{
    QSet<quint16> codes;
    QSet<quint32> keysyms;
    QSet<QPair<int, bool>> qtKeys;
    for (const KeyCodeEntry& e : keyCodeTable()) {
        EXPECT_FALSE(codes.contains(e.keyCode)) << e.keyCode;
        EXPECT_FALSE(keysyms.contains(e.keysym)) << e.keyCode;
        // The keypad flag is part of the identity, so one Qt key may appear twice, once per flag
        // value, without being ambiguous.
        EXPECT_FALSE(qtKeys.contains({e.qtKey, e.keypad})) << e.keyCode;
        codes.insert(e.keyCode);
        keysyms.insert(e.keysym);
        qtKeys.insert({e.qtKey, e.keypad});
        EXPECT_EQ(keysymForKeyCode(e.keyCode), e.keysym);
        EXPECT_EQ(keyCodeForQtKey(e.qtKey, e.keypad), e.keyCode);
        const QKeyEvent event(QEvent::KeyPress, e.qtKey, e.keypad ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(keyCodeForKeyEvent(event), e.keyCode);
    }
    EXPECT_FALSE(keysymForKeyCode(64).has_value()); // F17 is not a bindable key
    EXPECT_EQ(keyCodeForQtKey(Qt::Key_Home, true), keyCodeForQtKey(Qt::Key_Home, false)); // keypad without Num Lock
}

TEST(KeyCodes, QtModifiersBecomeTheBitsOfThePhysicalKeys)
{
    EXPECT_EQ(modifierBitsForQt(Qt::ControlModifier | Qt::AltModifier), keymod::control | keymod::option);
    EXPECT_EQ(modifierBitsForQt(Qt::MetaModifier | Qt::ShiftModifier), keymod::command | keymod::shift);
    // Neither flag has a bit of its own, so both are dropped.
    EXPECT_EQ(modifierBitsForQt(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0u);
    EXPECT_TRUE(isModifierOnlyKey(Qt::Key_Control));
    EXPECT_TRUE(isModifierOnlyKey(Qt::Key_CapsLock));
    EXPECT_FALSE(isModifierOnlyKey(Qt::Key_A));
}
