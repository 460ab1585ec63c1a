#pragma once

#include "nurbs_global.h"

#include <vector>

namespace Kyb
{
template <class T>
class StorageMatrix;

// The B-spline basis shared by every NURBS curve and surface. The functions
// check no preconditions: at least 2p + 2 non-decreasing knots, and a span
// from findSpan for the same u.
namespace NurbsNS
{
// The span i with U[i] <= u < U[i+1]; the last non-empty span from U[n] on,
// and p below the domain (or for a parameter that is not a number).
KYBNURBS_EXPORT unsigned int findSpan(double u, const std::vector<double>& knots, unsigned int p);

// The p + 1 basis functions that do not vanish on span i: N[j] = N(i-p+j, p)(u).
KYBNURBS_EXPORT void basicFncs(double u, unsigned int span, const std::vector<double>& knots, unsigned int p,
                               std::vector<double>& N);

// Row k (0 to d) holds the k-th derivatives of the p + 1 basis functions of
// span i; orders above p come out as rows of zeros.
KYBNURBS_EXPORT void dersBasicFncs(double u, unsigned int span, const std::vector<double>& knots, unsigned int p,
                                   unsigned int d, StorageMatrix<double>& ders);

// The single basis function N(i, p)(u).
KYBNURBS_EXPORT double basicFnc(double u, const std::vector<double>& knots, unsigned int p, unsigned int i);

// Inserts position i of `values` into `index`, which stays ascending by value;
// among equal values the new entry goes first.
KYBNURBS_EXPORT void insertValueIntoIndex(std::vector<unsigned int>& index, const std::vector<double>& values,
                                          unsigned int i);
} // namespace NurbsNS

namespace Nurbs
{
// Start-up entry point: installs the "KybNurbs" translations.
KYBNURBS_EXPORT void InitLibrary();
} // namespace Nurbs

} // namespace Kyb
