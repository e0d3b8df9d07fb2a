#pragma once

#include "SparseLdlt.h"

/// The solver of small systems and of mesh systems: Factorize, then Solve or MultiSolve, as kiv::SparseLdlt describes
/// them. It stores no skyline in the caller's numbering, which would take gigabytes on a large mesh.
class KIVNuvSkyLine final : public kiv::SparseLdlt {};
