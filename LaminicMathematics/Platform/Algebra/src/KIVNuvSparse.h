#pragma once

#include "SparseLdlt.h"

/// The general sparse symmetric solver: Factorize, then Solve or MultiSolve, as kiv::SparseLdlt describes them.
class KIVNuvSparse final : public kiv::SparseLdlt {};
