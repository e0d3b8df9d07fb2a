/*
 * Reads the caller's arrays and turns them into the multi-sample line that the fits work on. The
 * validity checks come first, because the point accessors and MakeLine follow the borrowed
 * pointers without testing them. Each sample joins the same point of every set, and gets a tangent
 * or a curvature only if each set can supply one.
 */
#include "KIVLissSamples.h"

namespace {

using Sample = KIVRpxAppDef_MultiPointConstraint;

/// Gives each entry of a sample the coordinates that coordinatesOf(set) points to.
template <class Owner, class T3, class T2, class Source>
void Fill(Sample& sample, void (Owner::*set3d)(int, const T3&), void (Owner::*set2d)(int, const T2&),
          Source coordinatesOf) {
    // Entries are numbered through both kinds, the 3-D sets first, so with two 3-D sets the first
    // 2-D one is number 3.
    for (int set = 1; set <= sample.nbP; ++set) (sample.*set3d)(set, kiv::FromCoordinates<T3>(coordinatesOf(set)));
    for (int set = sample.nbP + 1; set <= sample.nbP + sample.nbP2d; ++set)
        (sample.*set2d)(set, kiv::FromCoordinates<T2>(coordinatesOf(set)));
}

Sample MakeSample(const KIVLissSamples& data, int point) {
    // A condition holds for all the curves at once, so one set without the vector means that none has it.
    const auto allHave = [&](const KIVLissVectors& vectors, int order) {
        for (int set = 1; set <= data.NbSets(); ++set)
            if (data.Order(set, point) < order || !vectors.Find(set, point)) return false;
        return true;
    };

    Sample sample(data.nb3dSets, data.nb2dSets);
    Fill(sample, &Sample::SetPoint, &Sample::SetPoint2d,
         [&](int set) { return data.sets[set - 1]->GetPoint(point - 1); });
    // Orders are compared as minimums, so a point of order 2 supplies its tangent too.
    if (allHave(data.tangents, KIVLissSamples::kWithTangent))
        Fill(sample, &Sample::SetTangent, &Sample::SetTangent2d,
             [&](int set) { return data.tangents.Find(set, point); });
    if (allHave(data.curvatures, KIVLissSamples::kWithCurvature))
        Fill(sample, &Sample::SetCurvature, &Sample::SetCurvature2d,
             [&](int set) { return data.curvatures.Find(set, point); });
    return sample;
}

} // namespace

double* KIVLissVectors::Borrowed(int set, int point) const {
    // Each point takes three doubles, in 2-D sets too: set 2, point 3 starts at _arrays[1] + 6.
    return _arrays && _arrays[set - 1] ? _arrays[set - 1] + 3 * std::size_t(point - 1) : nullptr;
}

void KIVLissVectors::Set(int set, int point, const double* vector) {
    if (!vector) return;
    double* borrowed = Borrowed(set, point);
    // With a borrowed array this writes into the caller's memory; the map gets an entry only when
    // there is none.
    double* target = borrowed ? borrowed : _own[{set, point}].data();
    // The caller may pass the very place in the borrowed array, and then there is nothing to copy.
    if (target != vector) std::copy_n(vector, 3, target);
}

const double* KIVLissVectors::Find(int set, int point) const {
    if (const double* borrowed = Borrowed(set, point)) return borrowed;
    const auto own = _own.find({set, point});
    return own == _own.end() ? nullptr : own->second.data();
}

bool KIVLissSamples::AreSetsValid() const {
    // The pointers and counts are tested first, since the loop below indexes both arrays with
    // them.
    if (!sets || !orders || nb3dSets < 0 || nb2dSets < 0 || NbSets() < 1 || first < 1 || last < first) return false;
    for (int k = 0; k < NbSets(); ++k)
        if (!sets[k] || !orders[k] || sets[k]->GetDimension() != (k < nb3dSets ? 3 : 2) ||
            sets[k]->GetNumberOfPoints() < last)
            return false;
    return true;
}

bool KIVLissSamples::CanBeFitted() const {
    // The negated comparison also refuses NaN ends. Equal ends would make Normalize divide by
    // zero.
    if (!HasParameters() || !(Parameters().front() < Parameters().back())) return false;
    for (int point = first; point <= last; ++point) {
        if (!std::isfinite(parameters[point - 1])) return false;
        for (int set = 1; set <= NbSets(); ++set)
            if (!Point(set, point).IsFinite()) return false;
    }
    return true;
}

KIVMathPoint KIVLissSamples::Point(int set, int point) const {
    const double* coordinates = sets[set - 1]->GetPoint(point - 1);
    // The third coordinate of a 2-D point is not read, as its set has only two.
    return {coordinates[0], coordinates[1], set <= nb3dSets ? coordinates[2] : 0};
}

KIVRpxAppDef_MultiLine KIVLissSamples::MakeLine() const {
    KIVRpxAppDef_Array1OfMultiPointConstraint samples(first, last);
    for (int point = first; point <= last; ++point) samples(point) = MakeSample(*this, point);
    // The array is indexed by the caller's point numbers, but the line numbers its samples from 1.
    return KIVRpxAppDef_MultiLine(samples);
}
