#pragma once

#include "KIVExport.h"

/// Whether the environment variables that switch debugging on are honoured. True unless the host turns it off.
KIV_EXPORT bool KIVZMDDebugAvailable();
KIV_EXPORT void KIVZMDSetDebugAvailable(bool available);

/// The value of an environment variable, or null when it is not set.
KIV_EXPORT const char* KIVGetEnv(const char* name);

class KIV_EXPORT KIVMathDebug {
public:
    /// The leading integer of an environment variable; 0 when it is not set or starts with no number.
    static int _integerGetEnv(const char* name);

    /// The same for a debug switch: 0 as well when debugging is not available.
    static int GetSwitch(const char* name) { return KIVZMDDebugAvailable() ? _integerGetEnv(name) : 0; }
};
