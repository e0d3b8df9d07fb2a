#pragma once

#include "KIVExport.h"
#include "KIVUnicodeString.h"

/// The test scenario that the host is playing. Its name goes into the names of debug dumps. Any thread may call.
class KIV_EXPORT KIVMathWEV {
public:
    KIVMathWEV() = delete;

    /// An empty name, as at first, means that there is no scenario.
    static void SetCurrentScenario(KIVUnicodeString name);
    static KIVUnicodeString GetCurrentScenario();
};
