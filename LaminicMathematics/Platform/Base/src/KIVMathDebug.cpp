/*
 * Reads integers from the environment and keeps one process-wide flag for debugging.
 */
#include "KIVMathDebug.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>

namespace {

constinit std::atomic<bool> debugAvailable = true;

} // namespace

bool KIVZMDDebugAvailable() {
    return debugAvailable;
}

void KIVZMDSetDebugAvailable(bool available) {
    debugAvailable = available;
}

const char* KIVGetEnv(const char* name) {
    return std::getenv(name);
}

int KIVMathDebug::_integerGetEnv(const char* name) {
    const char* text = KIVGetEnv(name);
    // The clamp keeps the cast from changing large values: 3000000000 becomes INT_MAX instead of a
    // negative number.
    return text ? static_cast<int>(std::clamp<long>(std::strtol(text, nullptr, 10), INT_MIN, INT_MAX)) : 0;
}
