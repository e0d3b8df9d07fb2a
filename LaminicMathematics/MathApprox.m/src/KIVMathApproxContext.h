#pragma once

#include "KIVMathApproxTypes.h"
#include "KIVMathJacobiPolynomialXY.h"

/// The settings and tables that stay the same during one approximation of a surface. Copies share the tables.
class KIVMathApproxContext {
public:
    struct Settings {
        int favouriteIso;
        std::array<int, 2> continuity;
        std::array<int, 2> degreeLimit; // a number of coefficients: one more than the highest degree
        std::array<int, 2> minDegree;
        int precisionCode;
        std::array<int, 3> nbSubSpaces; // of dimension 1, 2 and 3; only the last kind is supported
        const KIVTColStd_Array1OfReal& tolerances;
        const KIVTColStd_Array2OfReal& boundaryTolerances; // (subspace, KIVMathApproxIso::Position)
        short versionIndex;
    };

    /// What belongs to one direction.
    struct Tables {
        int continuity = 0;
        int degreeLimit = 0;
        int minDegree = 0;
        int nbGaussPoints = 0;
        Handle_KIVMathJacobiPolynomialX basis;
        Handle_KIVTColStd_HArray1OfReal roots;
        Handle_KIVTColStd_HArray2OfReal weights;
        Handle_KIVTColStd_HArray2OfReal hermite;
    };

    KIVMathApproxContext() = default;
    /// Settings that are not supported are reported, and leave the context invalid.
    explicit KIVMathApproxContext(const Settings& settings);

    bool IsValid() const { return _isValid; }
    static int ReportFailure();

    int GetFavouriteIso() const { return _favouriteIso; }
    short GetVersionIndex() const { return _versionIndex; }
    int GetNbSubSpaces() const { return _nbSubSpaces; }
    int GetTotalDimension() const { return kiv::kSurfaceDimension * _nbSubSpaces; }
    const KIVMathJacobiPolynomialXY& GetJacobiXY() const { return _jacobiXY; }
    const Tables& Along(KIVMathApproxDirection direction) const { return _tables[direction]; }

    int GetContinuityU() const { return _tables[kDirU].continuity; }
    int GetContinuityV() const { return _tables[kDirV].continuity; }
    int GetWorkDegreeU() const { return _tables[kDirU].basis->WorkDegree(); }
    int GetWorkDegreeV() const { return _tables[kDirV].basis->WorkDegree(); }
    int GetDegreeLimitU() const { return _tables[kDirU].degreeLimit; }
    int GetDegreeLimitV() const { return _tables[kDirV].degreeLimit; }
    int GetMinDegreeU() const { return _tables[kDirU].minDegree; }
    int GetMinDegreeV() const { return _tables[kDirV].minDegree; }
    int GetNbGaussPointsU() const { return _tables[kDirU].nbGaussPoints; }
    int GetNbGaussPointsV() const { return _tables[kDirV].nbGaussPoints; }
    const KIVTColStd_Array1OfReal& GetRootsU() const { return *_tables[kDirU].roots; }
    const KIVTColStd_Array1OfReal& GetRootsV() const { return *_tables[kDirV].roots; }
    const KIVTColStd_Array2OfReal& GetWeightsU() const { return *_tables[kDirU].weights; }
    const KIVTColStd_Array2OfReal& GetWeightsV() const { return *_tables[kDirV].weights; }

    /// The power coefficients of the Hermite polynomial that carries a derivative at end 0 (-1) or end 1 (+1).
    std::span<const double> GetHermiteU(int order, int end) const { return Hermite(kDirU, order, end); }
    std::span<const double> GetHermiteV(int order, int end) const { return Hermite(kDirV, order, end); }

    const KIVTColStd_Array1OfReal& GetTolerances() const { return *_tolerances; }
    /// The tolerances of the isos on the border, by (subspace, position).
    const KIVTColStd_Array2OfReal& GetBoundaryTolerances() const { return *_boundaryTolerances; }
    /// Those of the other isos, by subspace: such that, once blended, the four sides use half the tolerance of a patch.
    const KIVTColStd_Array1OfReal& GetScaledTolerances() const { return *_scaledTolerances; }

private:
    void Init(const Settings& settings);
    void InitTolerances(const Settings& settings);
    std::span<const double> Hermite(KIVMathApproxDirection direction, int order, int end) const;

    int _favouriteIso = 0;
    int _nbSubSpaces = 0;
    short _versionIndex = kVersionOldest;
    std::array<Tables, 2> _tables;
    KIVMathJacobiPolynomialXY _jacobiXY;
    Handle_KIVTColStd_HArray1OfReal _tolerances;
    Handle_KIVTColStd_HArray2OfReal _boundaryTolerances;
    Handle_KIVTColStd_HArray1OfReal _scaledTolerances;
    bool _isValid = false;
};
