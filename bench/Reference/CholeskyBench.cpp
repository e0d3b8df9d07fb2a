#include "EigenHeaders.h"

#include <Eigen/Cholesky>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr double kCorrelation = 0.999;

/// The yardstick of the solvers: a blocked Cholesky factorisation in place, on one thread. The matrix is r^|i - j|,
/// whose factor has sqrt(1 - r^2) on its diagonal after the first row.
void Cholesky(benchmark::State& state) {
    const Eigen::Index n = state.range(0);
    Eigen::VectorXd powers(n);
    for (Eigen::Index i = 0; i < n; ++i) powers[i] = std::pow(kCorrelation, i);
    Eigen::MatrixXd matrix = Eigen::MatrixXd::Zero(n, n);

    for (auto _ : state) {
        state.PauseTiming();
        for (Eigen::Index j = 0; j < n; ++j) matrix.col(j).tail(n - j) = powers.head(n - j);
        state.ResumeTiming();

        const Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>> llt(matrix);
        const double error = std::abs(matrix(n - 1, n - 1) - std::sqrt(1 - kCorrelation * kCorrelation));
        if (llt.info() != Eigen::Success || !(error < 1e-9)) {
            state.SkipWithError("wrong factor");
            break;
        }
    }
}

} // namespace

BENCHMARK(Cholesky)->Name("Reference/Cholesky")->Arg(4000)->Unit(benchmark::kMillisecond);
