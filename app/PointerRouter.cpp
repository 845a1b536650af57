/*
 * Tracks one press until its release and tells a tap from a drag by how far the pointer strayed.
 */
#include "app/PointerRouter.h"

#include <algorithm>
#include <cstdlib>

namespace app {

void PointerRouter::Press(int screen, int x, int y) {
    m_held = true;
    m_press = {screen, x, y};
    m_maxDistance = 0;
}

void PointerRouter::Move(int x, int y) {
    if (!m_held)
        return;
    m_maxDistance = std::max({m_maxDistance, std::abs(x - m_press.x), std::abs(y - m_press.y)});
}

bool PointerRouter::Release(int currentScreen, int x, int y, int& outX, int& outY) {
    if (!m_held)
        return false;
    Move(x, y);
    m_held = false;
    if (m_press.screen != currentScreen)
        return false;
    // The farthest point counts, so moving 5 away and back is no tap; 4 still is.
    bool tap = m_maxDistance < kTapTolerance;
    outX = tap ? m_press.x : x;
    outY = tap ? m_press.y : y;
    return true;
}

} // namespace app
