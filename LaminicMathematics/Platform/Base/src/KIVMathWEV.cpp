/*
 * Keeps one process-wide name behind a mutex.
 */
#include "KIVMathWEV.h"

#include <mutex>
#include <utility>

namespace {

std::mutex scenarioLock;

KIVUnicodeString& ScenarioName() {
    static KIVUnicodeString name;
    return name;
}

} // namespace

void KIVMathWEV::SetCurrentScenario(KIVUnicodeString name) {
    const std::lock_guard guard(scenarioLock);
    ScenarioName() = std::move(name);
}

KIVUnicodeString KIVMathWEV::GetCurrentScenario() {
    const std::lock_guard guard(scenarioLock);
    // The copy is made before the guard unlocks, so a concurrent setter cannot change it midway.
    return ScenarioName();
}
