#pragma once

#include "KIVRpxAppDef_MultiLine.h"

/// Copies the entries of sample i of a multi-line into the caller's arrays, from their lower bounds on.
///
/// The arrays are a 3-D one, a 3-D one and a 2-D one, or, for a line without 3-D points, a 2-D one.
class KIVRpxAppDef_MultiLineTool {
public:
    static int NbPoints3d(const KIVRpxAppDef_MultiLine& line) { return line.Sample(1).nbP; }
    static int NbPoints2d(const KIVRpxAppDef_MultiLine& line) { return line.Sample(1).nbP2d; }

    template <class... Arrays>
    static void Points(const KIVRpxAppDef_MultiLine& line, int i, Arrays&... arrays) {
        Read(line.Sample(i), &Sample::Point, &Sample::Point2d, arrays...);
    }

    /// False, with the arrays untouched, when the sample has none.
    template <class... Arrays>
    static bool Tangents(const KIVRpxAppDef_MultiLine& line, int i, Arrays&... arrays) {
        if (!line.Sample(i).HasTangent()) return false;
        Read(line.Sample(i), &Sample::Tangent, &Sample::Tangent2d, arrays...);
        return true;
    }

    /// False, with the arrays untouched, when the sample has none.
    template <class... Arrays>
    static bool Curvatures(const KIVRpxAppDef_MultiLine& line, int i, Arrays&... arrays) {
        if (!line.Sample(i).HasCurvature()) return false;
        Read(line.Sample(i), &Sample::Curvature, &Sample::Curvature2d, arrays...);
        return true;
    }

private:
    using Sample = KIVRpxAppDef_MultiPointConstraint;

    template <class Get3d, class Get2d, class... T>
    static void Read(const Sample& sample, Get3d get3d, Get2d get2d, KIVBoundedArray1<T>&... arrays) {
        int entry = 0;
        const auto fill = [&](auto& array, int count, auto get) {
            for (int k = 0; k < count; ++k) array(array.Lower() + k) = (sample.*get)(++entry);
        };
        const auto fillByDimension = [&]<class Item>(KIVBoundedArray1<Item>& array) {
            if constexpr (kiv::kDimension<Item> == 3)
                fill(array, sample.nbP, get3d);
            else
                fill(array, sample.nbP2d, get2d);
        };
        (fillByDimension(arrays), ...);
    }
};
