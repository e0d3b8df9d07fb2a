/*
 * Computes the peak, weight and power-coefficient tables for three constraint orders. A Family
 * evaluates the functions of one order by recurrence, JacobiTables runs it to fill three vectors,
 * and TablesOf keeps the results in a static array. The accessors return pointers into those
 * vectors, so callers must not free them.
 */
#include "KIVMathJacobiPolynomialXWeights.h"

#include "GaussLegendre.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using Layout = KIVMathJacobiPolynomialXWeights;
using Reals = std::vector<long double>;

constexpr int kNbMembers = 2 * Layout::kTriangleSize;

/// The functions of one constraint order, by their recurrence b_(j+1) phi_(j+1) = t phi_j - b_j phi_(j-1).
class Family {
public:
    // _b[0] stays zero, which cancels the term before phi_0 and spares the recurrence a special
    // start.
    explicit Family(int k) : _k(k), _b(kNbMembers + 1) {
        const long double alpha = 2 * k + 2;
        // The reciprocal root of the integral of (1 - t^2)^alpha, which gives phi_0 unit norm. For
        // k = 0 that integral is 16/15.
        _p0 = std::sqrt(std::tgamma(2 * alpha + 2) / std::exp2(2 * alpha + 1)) / std::tgamma(alpha + 1);
        for (int j = 1; j <= kNbMembers; ++j)
            _b[j] = std::sqrt(j * (j + 2 * alpha) / (4 * (j + alpha) * (j + alpha) - 1));
    }

    long double Value(int j, long double t) const {
        long double value = _p0, previous = 0;
        for (int factor = 0; factor <= _k; ++factor) value *= 1 - t * t;
        for (int i = 0; i < j; ++i) previous = std::exchange(value, (t * value - _b[i] * previous) / _b[i + 1]);
        return value;
    }

    /// Scans t = cos(angle), in which the peaks are evenly spaced, then closes in on the highest.
    double MaxValue(int j) const {
        // Each function is even or odd, so angles up to pi / 2 cover all magnitudes.
        const auto height = [&](double angle) { return static_cast<double>(std::abs(Value(j, std::cos(angle)))); };
        const int nbSamples = 8 * (j + 2 * _k + 2);
        const double spacing = std::numbers::pi / 2 / nbSamples;
        double peak = 0, highest = 0;
        const auto visit = [&](double angle) {
            if (const double value = height(angle); value > highest) {
                highest = value;
                peak = angle;
            }
        };
        for (int sample = 1; sample <= nbSamples; ++sample) visit(sample * spacing);
        // The pair of angles is built before either visit, so both lie around the same peak even
        // if the first visit moves it.
        for (double step = spacing / 2; step > 1e-10; step /= 2)
            for (const double angle : {peak - step, peak + step}) visit(angle);
        return highest;
    }

    std::vector<double> TransMatrix() const {
        // The last diagonal entry has the highest index: 991, hence 992 entries, two triangles of
        // 496.
        std::vector<double> matrix(Layout::TransIndex(kNbMembers - 1, kNbMembers - 1) + 1);
        const int nbHermite = 2 * _k + 2;
        for (int member = 0; member < nbHermite; ++member) matrix[Layout::TransIndex(member, member)] = 1;

        Reals current = FirstInPowers(), previous(kNbMembers);
        // Here current holds the power coefficients of phi_j. Its degree is member, and its parity
        // matches because nbHermite is even.
        for (int member = nbHermite, j = 0; member < kNbMembers; ++member, ++j) {
            for (int power = member % 2; power <= member; power += 2)
                matrix[Layout::TransIndex(power, member)] = static_cast<double>(current[power]);
            // Multiplying by t moves each coefficient up one power. The new function overwrites
            // the older one, and the swap makes it current.
            for (int power = 0; power < kNbMembers; ++power)
                previous[power] = ((power > 0 ? current[power - 1] : 0) - _b[j] * previous[power]) / _b[j + 1];
            std::swap(current, previous);
        }
        return matrix;
    }

    void AppendWeights(int nbGauss, std::vector<double>& weights) const {
        std::vector<kiv::GaussNode> nodes;
        // Descending indexes give increasing roots. For 15 points they run from 6 to 0, which
        // leaves out the middle root at 0.
        for (int index = nbGauss / 2 - 1; index >= 0; --index) nodes.push_back(kiv::GaussLegendreNode(nbGauss, index));
        for (int j = 0; j < nbGauss - 2 * _k - 2; ++j)
            for (const kiv::GaussNode& node : nodes)
                weights.push_back(static_cast<double>(node.weight * Value(j, node.root)));
    }

private:
    Reals FirstInPowers() const {
        Reals coefficients(kNbMembers);
        coefficients[0] = _p0;
        // Multiplies by 1 - t^2 in place. Powers must descend so that each step reads a
        // coefficient not yet changed; one pass turns p0 into p0 - p0 t^2.
        for (int factor = 0; factor <= _k; ++factor)
            for (int power = 2 * factor + 2; power >= 2; power -= 2) coefficients[power] -= coefficients[power - 2];
        return coefficients;
    }

    int _k;
    long double _p0;
    Reals _b;
};

struct JacobiTables {
    explicit JacobiTables(const Family& family) : transMatrix(family.TransMatrix()) {
        for (int j = 0; j < Layout::kNbMaxValues; ++j) maxValues.push_back(family.MaxValue(j));
        // Blocks follow one another in the order of kGaussCounts: for k = 0 the first takes 4 * 6
        // = 24 values, so the block for 10 points starts at 24.
        for (const int nbGauss : Layout::kGaussCounts) family.AppendWeights(nbGauss, weights);
    }

    std::vector<double> maxValues;
    std::vector<double> weights;
    std::vector<double> transMatrix;
};

const JacobiTables& TablesOf(int k) {
    // The first request for any order computes all three.
    static const std::array tables = {JacobiTables(Family(0)), JacobiTables(Family(1)), JacobiTables(Family(2))};
    // An order outside 0 to 2 throws std::out_of_range, a negative one because it converts to a
    // huge index.
    return tables.at(k);
}

} // namespace

const double* KIVMathJacobiPolynomialXWeights::GetMaxValuesDB(int k) {
    return TablesOf(k).maxValues.data();
}

const double* KIVMathJacobiPolynomialXWeights::GetWeightsDB(int k) {
    return TablesOf(k).weights.data();
}

const double* KIVMathJacobiPolynomialXWeights::GetTransMatrix(int k) {
    return TablesOf(k).transMatrix.data();
}
