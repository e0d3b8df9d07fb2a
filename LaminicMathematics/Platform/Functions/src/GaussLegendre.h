#pragma once

namespace kiv {

/// A node of the Gauss-Legendre rule on [-1, 1], in extended precision so that each number rounds to the nearest
/// double.
struct GaussNode {
    long double root;
    long double weight;
};

/// Node `index`, from 0 and from the largest root, of the rule with n points.
GaussNode GaussLegendreNode(int n, int index);

} // namespace kiv
