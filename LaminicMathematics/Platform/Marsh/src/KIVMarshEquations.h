#pragma once

#include "KIVMarshFrame.h"
#include "KIVMathMarshLoads.h"

#include <vector>

class KIVMathMarshFunction;

/// The loaded constraints as equations on the function G of a frame.
///
/// Each source stands for one derivative of G at one centre. The sources are the merged pinpoints, then the members of
/// the linear-XYZ constraints, then those of the linear-scalar ones. A pinpoint is an equation by itself.
struct KIVMarshEquations {
    /// One equation of a linear constraint: a combination of consecutive sources.
    template <class Coefficient>
    struct Row {
        int firstSource = 0;
        std::vector<Coefficient> coefficients;

        int Size() const { return static_cast<int>(coefficients.size()); }
        bool operator==(const Row&) const = default;
    };
    using VectorRow = Row<double>;
    using ScalarRow = Row<KIVMathVector>;

    KIVMarshFrame frame;
    std::vector<KIVMathPoint> centres;
    std::vector<KIVMarshOrders> orders;
    std::vector<KIVMathVector> targets; ///< what each source asks of G
    int pinpointCount = 0;
    int firstScalarSource = 0;
    std::vector<VectorRow> vectorRows;
    std::vector<ScalarRow> scalarRows;
    std::vector<KIVMathPoint> mergedPoints; ///< the pinpoints that joined an earlier one, as they were loaded

    /// Fills all of the above, once the frame is set. The merge distance is in the frame, its floor included (see
    /// kiv::MergeDistanceInFrame). One that is not positive merges nothing; one at least the diameter of the points
    /// merges all the pinpoints of equal orders into the first of them. The conditioner refuses the second band where
    /// the floor alone puts a solve there, and the first with every diameter whose square in the frame is not a normal
    /// number. Returns 0, 666 for a missing or non-finite constraint, or the code of the pre-function, which may be
    /// null.
    int Build(const KIVMathMarshLoads& loads, const KIVMathMarshFunction* preFunction, double mergeDistance);

    /// Whether the two differ in their targets at most.
    bool HasSameMatrix(const KIVMarshEquations& other) const;

    /// What a row makes of one vector per source.
    static KIVMathVector Combine(const VectorRow& row, const std::vector<KIVMathVector>& bySource);
    static double Combine(const ScalarRow& row, const std::vector<KIVMathVector>& bySource);
};
