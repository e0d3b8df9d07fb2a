#pragma once

/// Tells a factory whether to run the operator that it makes: 0 runs it at once, any other value leaves that to the
/// caller, who can then change its settings first.
using KIVSkillValue = int;

constexpr KIVSkillValue kRunAtOnce = 0;
constexpr KIVSkillValue kRunLater = 1;
