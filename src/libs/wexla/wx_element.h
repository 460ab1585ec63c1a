#pragma once
// The fit element: measuring points, the object type it carries, its shape,
// pose and foot-point parameters, and the best-fit adjustment. Callers read
// and write the fields directly.

#include "wexla_global.h"
#include "wx_random.h"

#include <array>
#include <cstdint>
#include <vector>

namespace D3D
{

class FElement;

using ShapeFunction = void (*)(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                               uint8_t level);
using StartFunction = void (*)(FElement* element);
// Shape function of a coefficient grid: table[k][j] receives the basis value
// of coefficient (k along u, j along v) at level 2 when table is not null.
using GridFunction = void (*)(const double* p, double* const* table, double* u, double* const* dFdu, double* F,
                              uint8_t level, uint32_t nu, uint32_t nv);

// Object-type record: everything that differs between a plane, a sphere, ...
struct objekt_t
{
  ShapeFunction fkt;
  StartFunction grob; // start values from the measuring points; may be null
  uint32_t npar;      // shape parameters
  uint32_t nfp;       // foot-point parameters per point: 1 curve, 2 surface
  uint32_t tmaske;    // position components (bits x, y, z) that define the object
  uint32_t rmaske;    // rotation angles (bits phi, theta, psi) that define it
  double bereich[4];  // u-min, u-max, v-min, v-max of the foot-point parameters
  uint8_t gitterart;
  uint8_t zyklisch;              // bit 0: u closed, bit 1: v closed
  uint8_t art;                   // 0 analytic, 1 coefficient grid
  GridFunction gitter = nullptr; // evaluation of art 1 instead of fkt
};

// Per-point correction: c * n (korrart 1), (s0 n0, s1 n1, s2 n2) (2), M n (3).
struct Korrektur
{
  double reserve;
  double c;
  double s[3];
  double m[9];
};

// View of the element's measuring points and normals.
struct FMesspunkte
{
  uint32_t anzahl = 0;
  double** mp = nullptr;
  double** normale = nullptr;
  uint8_t eigentuemer = 0;
};

// Process-wide abort query polled by Bestfit once per accepted evaluation.
using AbortCallback = bool (*)();
WEXLA_EXPORT void setAbortCallback(AbortCallback callback);
WEXLA_EXPORT bool abortFlagSet();

class WEXLA_EXPORT FElement
{
public:
  FElement();
  explicit FElement(objekt_t* typ);
  FElement(objekt_t* typ, uint32_t nu, uint32_t nv);
  virtual ~FElement();
  FElement(const FElement&) = delete;
  FElement& operator=(const FElement&) = delete;

  // anz is read as signed: a negative count is taken exactly, a positive one
  // is raised to the minimum the type needs to be determined.
  void Ealloc(objekt_t* typ, uint32_t anz, uint32_t nu, uint32_t nv);
  void Efree();
  void SetName(const char* s);

  void MpSet();
  int MpAnzAendern(uint32_t n); // 1, or 0 when memory ran out (0 points then)
  int Empaend(uint32_t n) { return MpAnzAendern(n); }
  void Empelim(uint32_t i);
  void Empord(const uint32_t* order); // new point k = old point order[k]
  void Emprot();
  void Set_messp(uint8_t mode);
  FElement* Elm(uint32_t i) { return i < anz_mp ? this : nullptr; }
  FElement* Oel();

  void TraMat(double m[4][4]) const;
  void tra0(double out[3]) const;

  // Evaluation in the object frame (Efkt, Nfkt) and in the global frame
  // (Epkt, Npkt); N* evaluate at the foot-point parameters of point i and
  // return null for an index out of range. For grids dFdp is the table of
  // basis values (n_u rows of n_v values).
  void Efkt(double* uv, double* const* dFdp, double* const* dFdu, double* F, uint8_t level);
  void Epkt(double* uv, double* const* dFdp, double* const* dFdu, double* F, uint8_t level);
  FElement* Nfkt(uint32_t i, double* const* dFdp, double* const* dFdu, double* F, uint8_t level);
  FElement* Npkt(uint32_t i, double* const* dFdp, double* const* dFdu, double* F, uint8_t level);

  void Grob();
  int Grobfit()
  {
    Grob();
    return 1;
  }
  double Fabw();
  // Orthogonal-distance least squares: the number of accepted evaluations,
  // 0 at the iteration limit or without points, -1 out of memory.
  int Bestfit(double toleranz);
  uint32_t Korr(double toleranz) { return static_cast<uint32_t>(Bestfit(toleranz)); }

  // Replaces every measuring point by a simulated measurement of the object
  // deviating by the given offsets (each may be null): the nominal point at
  // its foot point, jittered laterally, projected along its normal onto the
  // deviating object offset by a random normal deviation. abweichung is the
  // RMS (gauss 1) or largest |c| of the deviations drawn.
  void Sim(const double* dTrans, const double* dRot, const double* dPar, double lateralSigma, double deviation,
           double* abweichung);

  // Replaces the coefficient arrays (grids): n_u * n_v * 3 values and flags.
  void setzeKoeffizienten(std::vector<double> werte, std::vector<uint8_t> frei, uint32_t nu, uint32_t nv);

  FMesspunkte* messpunkte = nullptr;
  objekt_t* objekt = nullptr;
  uint32_t anz_mp = 0;
  uint32_t n_u = 0, n_v = 0;
  double* par = nullptr;
  uint8_t* par_frei = nullptr;
  double* fp = nullptr;
  uint8_t* fp_frei = nullptr;
  double** mp = nullptr;      // x, y, z and a fourth value (400.0)
  double** normale = nullptr; // unit normal at each foot point, global frame
  Korrektur** korr = nullptr;
  double* abw = nullptr; // signed deviation of each point
  double fabw = -1.0;
  double* pos = nullptr;
  double* rot = nullptr;
  uint32_t pos_frei = 0, rot_frei = 0;
  double bereich[2][2] = {};
  char name[9] = {};
  uint8_t normalenrichtung = 1;
  uint8_t korrart = 1;
  uint8_t gauss = 1;
  uint8_t gewichtung = 0;
  uint8_t belegt = 0;
  uint8_t bereichspruefung = 0;
  uint32_t raster_u = 32, raster_v = 32;
  double bezugsrichtung[3] = {};
  uint32_t max_it = 1000;
  // Start routine of this element, consulted by Grob before the type's slot:
  // cone fits on several threads each choose theirs without a shared slot.
  StartFunction grob_start = nullptr;
  // Random numbers of Sim; each element has its own sequence.
  Zufall15 sim_zufall;

private:
  void resizePointStorage(uint32_t n);
  void refreshPointPointers();

public:
  uint32_t parameterCount() const; // npar, or 3 n_u n_v for grids

private:
  std::vector<double> parStore_;
  std::vector<uint8_t> parFreiStore_;
  std::vector<double> fpStore_;
  std::vector<uint8_t> fpFreiStore_;
  std::vector<std::array<double, 4>> mpStore_;
  std::vector<double*> mpPtr_;
  std::vector<std::array<double, 3>> normalStore_;
  std::vector<double*> normalPtr_;
  std::vector<Korrektur*> korrStore_;
  std::vector<double> abwStore_;
  double posStore_[3] = {};
  double rotStore_[3] = {};
};

// Correction vector of kind korrart for unit normal n (zero for kind 0).
void korrekturvektor(const Korrektur& k, uint8_t korrart, const double n[3], double out[3]);

} // namespace D3D
