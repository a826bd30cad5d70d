#pragma once

#include <Qt>

namespace platform {

constexpr int kKeyEnter = 13;

// The key code a KeyDown handler gets: Enter and the keypad's Enter are both
// 13; every other key keeps Qt's code.
constexpr int keyDownCode(int qtKey)
{
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter ? kKeyEnter : qtKey;
}

} // namespace platform
