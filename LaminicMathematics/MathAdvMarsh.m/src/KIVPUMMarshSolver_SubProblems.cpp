/*
 * Prepares the sub-problems: takes the pre-function off the loads, finds the common centre and
 * scale, builds the geometry, and loads one solver per problem id with copies of its constraints.
 * The repartition links these steps, listing for each problem the array number and index of its
 * constraints. BuildGeometry fills it, addBorderConstraints and ReplaceLinear change it, and
 * LoadSubProblem reads it, so a change reaches a solver only if that solver is built afterwards.
 * ReplaceLinear works on solved sub-functions and flags the problems that must be rebuilt.
 */
#include "KIVMathMarshSolverFactories.h"
#include "KIVMathReport.h"
#include "KIVPUMMarshSolver.h"
#include "KIVZMDOutput.h"
#include "MarshEvaluation.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

using Pinpoint = KIVMathMarshPinpointConstraint;
using Pinpoints = KIVIMathMarshPPCArray;
using LinearXYZ = KIVIMathMarshLXYZCArray;
using LinearScalar = KIVIMathMarshLSCArray;
using Reference = KIVMarshConstraintReference;

/// Throws where the factory would return null.
template <class Array>
KIVRef<Array> NewArray(Array* (*create)(int), std::size_t size) {
    auto array = KIVRef<Array>::Adopt(create(static_cast<int>(size)));
    if (!array) throw std::bad_alloc();
    return array;
}

// Each sets an entry to the coefficients of another, with the given members.
void SetLinear(LinearXYZ& to, int place, const LinearXYZ& from, int index, KIVRef<Pinpoints> members) {
    // The members come by value, so Detach gives up this parameter's reference and not one the
    // caller still holds.
    to.SetConstraint(place, members.Detach(), *from.GetCoefficients(index));
}
void SetLinear(LinearScalar& to, int place, const LinearScalar& from, int index, KIVRef<Pinpoints> members) {
    to.SetConstraint(place, members.Detach(), from.GetCoefficients(index), from.GetNbEquations(index));
}

// Each copies an entry that is set. Linear constraints share their members with the original.
void CopyEntry(Pinpoints& to, int place, const Pinpoints& from, int index) {
    // Dereferences the entry, so it must be set. ComputeCenterAndScale refuses incomplete loads
    // before any solver is loaded.
    to.SetConstraint(place, *from.GetConstraint(index));
}
template <class Linear>
void CopyEntry(Linear& to, int place, const Linear& from, int index) {
    SetLinear(to, place, from, index, from.GetMembers(index));
}

template <class Array>
void LoadPart(KIVMathMarshSolver& solver, Array* (*create)(int), const std::vector<KIVRef<Array>>& arrays,
              const std::vector<Reference>& references) {
    // A kind of constraint that the problem lacks loads no array, rather than an empty one.
    if (references.empty()) return;
    const KIVRef<Array> part = NewArray(create, references.size());
    int place = 0;
    // Array numbers start at 1, so the reference {2, 5} means entry 5 of arrays[1]. Places follow
    // the order of the references, which leaves no gaps in the new array.
    for (const Reference& reference : references)
        CopyEntry(*part, place++, *arrays[reference.array - 1], reference.index);
    solver.Load(part.Get());
}

/// Copies constraints, with what a function contributes taken off their values.
class Corrector {
public:
    // Keeps a reference, so the function must outlive the corrector.
    explicit Corrector(const KIVMathMarshFunction& function) : _function(function) {}

    /// That of the first evaluation that failed.
    int GetCode() const { return _code; }

    // Stops at the first failure and leaves the remaining entries unset. The code is kept, so
    // later calls on the same corrector evaluate nothing and the copies are not fit for use.
    KIVRef<Pinpoints> Correct(const Pinpoints& array) {
        KIVRef<Pinpoints> copy = NewArray(CreateMarshPPCArray, array.GetNbConstraints());
        for (int i = 0; i < array.GetNbConstraints() && _code == 0; ++i) {
            // An unset entry stays unset at the same index, so that references to the original
            // array fit the copy too.
            if (!array.GetConstraint(i)) continue;
            Pinpoint constraint = *array.GetConstraint(i);
            KIVMathVector known;
            // Evaluated at the constraint's own derivative orders, so a constraint on a derivative
            // loses the function's derivative and not its value. A value of 10 where the function
            // gives 3 becomes 7.
            _code = kiv::EvaluateAt(_function, constraint.Pnt(), constraint.Orders(), known);
            constraint.ChangeValue(constraint.Value() - known);
            copy->SetConstraint(i, constraint);
        }
        return copy;
    }

    template <class Linear>
    KIVRef<Linear> Correct(const Linear& array, Linear* (*create)(int)) {
        // The coefficients are carried over as they are, and the members go into new arrays, so
        // the caller's constraints keep their values.
        KIVRef<Linear> copy = NewArray(create, array.GetNbConstraints());
        for (int i = 0; i < array.GetNbConstraints(); ++i)
            if (const Pinpoints* members = array.GetMembers(i)) SetLinear(*copy, i, array, i, Correct(*members));
        return copy;
    }

private:
    const KIVMathMarshFunction& _function;
    int _code = 0;
};

bool IsComplete(const KIVMathMarshLoads& loads) {
    bool complete = true;
    // The double negation turns the pointer into a bool, which the compound assignment needs.
    const auto checkLinear = [&](const auto& array, Reference entry) { complete &= !!array.GetMembers(entry.index); };
    kiv::ForEachEntry(loads.linearXYZ, checkLinear);
    kiv::ForEachEntry(loads.linearScalar, checkLinear);
    int setCount = 0;
    loads.ForEachConstraint([&](const Pinpoint&) { ++setCount; });
    return complete && setCount == loads.CountPoints();
}

std::string RightAligned(int number, std::size_t width) {
    const std::string digits = std::to_string(number);
    // The min keeps the unsigned subtraction from wrapping: 42 in width 5 gets three spaces, while
    // a number wider than the field is printed whole, without padding.
    return std::string(width - std::min(width, digits.size()), ' ') + digits;
}

} // namespace

int KIVPUMMarshSolver::ApplyPreFunction() {
    if (!UsesPreFunction()) return 0;
    // One corrector serves all the arrays, so a failure in any of them shows in the single code
    // tested at the end.
    Corrector corrector(*_preFunction);
    // Arrays are appended in the order of _loads, because the repartition is computed from _loads
    // and its array numbers must fit the corrected set as well. This needs _corrected to be empty
    // on entry.
    for (const auto& array : _loads.pinpoints) _corrected.pinpoints.push_back(corrector.Correct(*array));
    for (const auto& array : _loads.linearXYZ)
        _corrected.linearXYZ.push_back(corrector.Correct(*array, CreateMarshLXYZCArray));
    for (const auto& array : _loads.linearScalar)
        _corrected.linearScalar.push_back(corrector.Correct(*array, CreateMarshLSCArray));
    return corrector.GetCode() == 0 ? 0 : KIV_REPORT("The pre-function fails at a constraint", corrector.GetCode());
}

/// Unless the scale is frozen already. It stays 0 when all the points are at one place. Returns 666 for an entry never
/// set, which the sub-problems would skip.
int KIVPUMMarshSolver::ComputeCenterAndScale(KIVMathPoint& centre, double& scale) const {
    // Comes before the early return, so that loads are checked even when the scale is already
    // frozen.
    if (!IsComplete(_loads)) return KIV_REPORT_NULL(kiv::kNullInput);
    if (scale > 0) return 0;
    centre = _box.GetCenter();
    double farthest = 0;
    _loads.ForEachConstraint([&](const Pinpoint& constraint) {
        farthest = std::max(farthest, centre.SquareDistanceTo(constraint.PntConverted()));
    });
    // Brings the farthest point to distance 1 from the centre: a largest squared distance of 40000
    // gives 1 / 200 = 0.005.
    scale = farthest > 0 ? 1 / std::sqrt(farthest) : 0;
    KIVZMDOutput::GetOut() << "KIVPUMMarshSolver::ComputeCenterAndScale : Scale =" << scale << '\n'
                           << "KIVPUMMarshSolver::ComputeCenterAndScale : Center (X,Y,Z) =" << centre.x << ","
                           << centre.y << "," << centre.z << '\n';
    return 0;
}

std::vector<KIVMathPoint> KIVPUMMarshSolver::GatherConstraintPoints() const {
    std::vector<KIVMathPoint> points;
    points.reserve(_pointCount);
    _loads.ForEachConstraint([&](const Pinpoint& constraint) { points.push_back(constraint.PntConverted()); });
    return points;
}

int KIVPUMMarshSolver::BuildGeometry(bool complement, double radius) {
    _geometry = CreateKIVPUMMarshGeometry(_option.nbPointsByBox(), _option.Covering(), GatherConstraintPoints(), _box,
                                          complement, _option.geomChosen(), radius);
    if (!_geometry) {
        KIVZMDOutput::GetOut() << "Failed to create geometry" << '\n';
        return KIV_REPORT("Erreur construction geometry", kiv::kFailure);
    }
    _problemIds = _geometry->problemsId();
    // Computed from the original loads even with a pre-function, which changes the values of
    // constraints but not their points.
    _repartition = _geometry->getConstraintsRepartition(_loads);
    return 0;
}

int KIVPUMMarshSolver::BuildComplementSubSolver() {
    // Any failure is reported as a null input, whatever code BuildSubSolver gave.
    return BuildSubSolver(_geometry->idComplement()) == 0 ? 0 : KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVPUMMarshSolver::BuildSubSolvers() {
    for (const int id : _problemIds)
        if (const int code = IsComplement(id) ? 0 : BuildSubSolver(id)) return code;
    return 0;
}

// Runs after the repartition has changed. The new solver takes the place of the solved one under
// the same id and loads the constraints now listed.
int KIVPUMMarshSolver::RebuildFlaggedSubSolvers(const Flags& flags) {
    for (const int id : _problemIds)
        if (const int code = flags[id] ? BuildSubSolver(id) : 0) return code;
    return 0;
}

int KIVPUMMarshSolver::BuildSubSolver(int id) {
    std::unique_ptr<KIVMathMarshSolver> solver(CreateKIVMathMarshSolver(_configuration, nullptr));
    if (!solver) return KIV_REPORT("Erreur construction solver", kiv::kFailure);
    solver->SetMute(!_doNotMute && id != 0); // the first speaks for all
    // Gives the sub-solvers one common frame, the one in which the merge distance was computed.
    // With a scale of 0 there is none to share, and nothing is frozen.
    if (_frozenScale > 0) solver->FreezeScale(_frozenCentre, _frozenScale);
    // A level of 0 means none was chosen, and the solver keeps its own.
    if (_codeLevel != 0) solver->SetLevel(_codeLevel);
    if (_kernelLevel != 0) solver->SetKernelLevel(_kernelLevel);
    if (_multiQuadC) solver->SetMultiQuadC(*_multiQuadC);
    // Must precede LoadSubProblem, which looks the solver up in the map. The local pointer is
    // empty from here on.
    _subSolvers[id] = std::move(solver);
    LoadSubProblem(id);
    return 0;
}

void KIVPUMMarshSolver::LoadSubProblem(int id) {
    KIVMathMarshSolver& solver = *_subSolvers.at(id);
    const KIVMathMarshLoads& loads = EffectiveLoads();
    LoadPart(solver, CreateMarshPPCArray, loads.pinpoints, _repartition.pinpoints[id]);
    LoadPart(solver, CreateMarshLXYZCArray, loads.linearXYZ, _repartition.linearXYZ[id]);
    LoadPart(solver, CreateMarshLSCArray, loads.linearScalar, _repartition.linearScalar[id]);
}

void KIVPUMMarshSolver::addBorderConstraints() {
    const KIVRef<Pinpoints> border = _geometry->generateBorderConstraints();
    // No border is not an error: the problems simply keep the constraints they have.
    if (!border) return;
    const int number = AddOwnPinpoints(border);
    KIVZMDOutput::GetOut() << "addBorderConstraints added " << border->GetNbConstraints()
                           << " constraints at arrayNum = " << number << '\n';
    // A border point goes to every problem that contains it and already has point constraints. A
    // domain with no constraints thus stays empty and takes the complement's function in
    // SolveSubProblem.
    for (int j = 0; j < border->GetNbConstraints(); ++j)
        for (const int id : _geometry->ProblemsContaining(border->GetConstraint(j)->PntConverted()))
            if (!_repartition.pinpoints[id].empty()) _repartition.pinpoints[id].push_back({number, j});
}

int KIVPUMMarshSolver::ReplaceSpanningLinearConstraints(Flags& flags) {
    // Keeps the first failure. Later entries are still visited but no longer replaced.
    int code = 0;
    const auto replaceAll = [&](const auto& arrays, KIVPUMMarshRepartition::Map& map) {
        kiv::ForEachEntry(arrays, [&](const auto& array, Reference reference) {
            const Pinpoints* members = array.GetMembers(reference.index);
            if (!members) KIVZMDOutput::GetOut() << "Error, not normal" << '\n';
            if (members && code == 0) code = ReplaceLinear(*members, reference, map, flags);
        });
    };
    replaceAll(_loads.linearXYZ, _repartition.linearXYZ);
    replaceAll(_loads.linearScalar, _repartition.linearScalar);
    return code;
}

/// Each sub-function that holds the constraint satisfies it, and so does their mean if all members weigh them alike.
int KIVPUMMarshSolver::ReplaceLinear(const Pinpoints& members, Reference reference, KIVPUMMarshRepartition::Map& map,
                                     Flags& flags) {
    // Members at the same place fall into one group, for example a value and a derivative there.
    std::map<kiv::Place, std::vector<Pinpoint>> groups;
    for (int i = 0; i < members.GetNbConstraints(); ++i)
        if (const Pinpoint* member = members.GetConstraint(i)) groups[kiv::PlaceOf(*member)].push_back(*member);
    // At a single place the blend weighs all members alike, so the constraint can stay. With two
    // places the weights may be 0.7 and 0.3 at one but 0.2 and 0.8 at the other, and the blend can
    // then miss a constraint that both sub-functions meet.
    if (groups.size() < 2) return 0;

    // One weight per problem, summed over the places and used for every member, which keeps the
    // linear relation true for the mean. With the weights above, the problems get 0.7 + 0.2 = 0.9
    // and 0.3 + 0.8 = 1.1, and the total is 2.
    std::map<int, double> weights;
    double total = 0;
    for (const int id : _geometry->ProblemsContaining(members)) {
        for (const auto& [place, group] : groups)
            weights[id] += _geometry->EvaluateSubWeight(id, group[0].PntConverted());
        total += weights[id];
        flags[id] = true;
        // Otherwise the rebuilt solver would hold the linear constraint as well as the point
        // constraints that replace it.
        std::erase(map[id], reference);
    }

    for (auto& [place, group] : groups) {
        const KIVMathPoint point = group[0].PntConverted();
        const KIVRef<Pinpoints> array = NewArray(CreateMarshPPCArray, group.size());
        const int number = AddOwnPinpoints(array);
        for (int u = 0; u < std::ssize(group); ++u) {
            KIVMathVector sum, value;
            for (const auto& [id, weight] : weights) {
                // Uses the member's own orders, so a derivative member gets the mean of
                // derivatives. On failure the repartition is already partly changed, and the code
                // ends the solve.
                if (const int code = _geometry->EvaluateSubFunctionDeriv(id, point, group[u].Orders(), value))
                    return code;
                sum += weight * value;
            }
            // Dividing by the total makes a true mean: sub-values 10 and 20 with weights 0.9 and
            // 1.1 give (9 + 22) / 2 = 15.5, to which the identity value is added.
            group[u].ChangeValue(sum / total + group[u].IdentityValue());
            array->SetConstraint(u, group[u]);
            // Sub-functions solved with the same plain value at this point blend to that value,
            // whatever their weights there.
            for (const int id : _geometry->ProblemsContaining(point)) _repartition.pinpoints[id].push_back({number, u});
        }
    }
    return 0;
}

void KIVPUMMarshSolver::DisplaySubProblemStatistics() const {
    constexpr int kClassWidth = 5;
    std::map<int, int> counts;
    // Rounds up, so class 0 holds just the empty problems and class 2 those with 6 to 10
    // constraints: 7 gives (7 + 4) / 5 = 2.
    for (const auto& [id, solver] : _subSolvers)
        ++counts[(solver->NumberOfPunctualLoad() + kClassWidth - 1) / kClassWidth];
    for (const auto& [sizeClass, count] : counts) {
        KIVZMDOutput& out = KIVZMDOutput::GetOut() << RightAligned(count, 5);
        // The upper bound of the class, from which the lower one follows: class 3 prints 11 to 15.
        const int most = kClassWidth * sizeClass;
        if (sizeClass == 0)
            out << " sub problems have 0 constraints" << '\n';
        else
            out << " sub problems have between " << RightAligned(most - kClassWidth + 1, 3) << " and "
                << RightAligned(most, 3) << " constraints" << '\n';
    }
}
