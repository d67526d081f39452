// Equilibrium constants at the cell temperature, activity coefficients and
// ionic strength.
//
// log K follows the van't Hoff equation with a constant reaction enthalpy.
// The Debye-Hueckel constants A and B come from the density and the
// dielectric constant of water (WATEQ expressions). Activity coefficients:
// uncharged species log gamma = 0.1 I; charged species the Davies equation;
// H+ the extended Debye-Hueckel equation with ion size 9.0 and linear term
// 0.1; H2O and e- gamma = 1. delgamma is the species' moles times
// d(ln gamma)/dI, the term the Jacobian needs. Ionic strength in mol kg-1.
//
// The constants are single-precision values widened to double, as the
// solver has always used them.
#include <algorithm>
#include <cmath>

#include "wq/chemistry/gcsolver_internal.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

namespace peluna_gcsolver {

namespace {

constexpr double kZeroCelsius_K = Widened(273.15f);
constexpr double kInvT25_K = Widened(0.0033540164f);      // 1 / 298.15 K
constexpr double kLn10TimesR = Widened(0.019144382f);     // ln 10 x gas constant, kJ mol-1 K-1
constexpr double kCriticalT_C = Widened(374.11f);
constexpr double kOneThird = Widened(0.33333334f);
constexpr double kHighTDielectric_K = Widened(373.15f);

constexpr double kDavies = Widened(0.3f);
constexpr double kNeutralSalting = Widened(0.1f);          // log gamma per unit ionic strength
constexpr double kNeutralSaltingLn = Widened(0.23025851f);  // the same for ln gamma
constexpr double kIonSize = Widened(9.0f);                 // Angstrom

}  // namespace

DebyeHuckel DebyeHuckelConstants(double temperature) {
  const double tK = temperature + kZeroCelsius_K;
  const double t = kCriticalT_C - temperature;
  const double s = std::pow(t, kOneThird);
  const double t4 = t * t * t * t;
  const double density = (1.0 + Widened(0.1342489f) * s - Widened(3.946263e-3f) * t) /
                         (Widened(3.1975f) - Widened(0.3151548f) * s - Widened(1.203374e-3f) * t + Widened(7.48908e-13f) * t4);
  double epsilon;
  if (tK >= kHighTDielectric_K) {
    epsilon = Widened(5321.0f) / tK + Widened(233.76f) - tK * (tK * (Widened(8.292e-7f) * tK - Widened(1.417e-3f)) + Widened(0.9297f));
  } else {
    epsilon = 2727.5859375 + Widened(0.6224107f) * tK - Widened(466.9151f) * std::log(tK) - Widened(52000.87f) / tK;
  }
  const double c = std::sqrt(epsilon * tK);
  const double rootRho = std::sqrt(density);
  return {Widened(1824827.7f) * rootRho / (c * c * c), Widened(50.2905f) * rootRho / c};
}

void UPDATELOGK(GeochemSystem& gc, double temperature) {
  if (temperature == gc.logKTemperature) return;
  gc.logKTemperature = temperature;
  const double vantHoff = kInvT25_K - 1.0 / (temperature + kZeroCelsius_K);
  for (auto& s : gc.allSpecies) s.logK = s.logKat25 + (s.deltaH / kLn10TimesR) * vantHoff;
  for (auto& c : gc.allComponents) {
    if (c.CompType != kPurePhase) continue;
    PurePhaseData& pp = *c.PPData;
    pp.logK = pp.logKat25 + (pp.deltaH / kLn10TimesR) * vantHoff;
  }
}

double GAMMADAVIES(int z, double I, double A) {
  const double zz = static_cast<double>(z) * z;
  const double r = std::sqrt(I);
  return -A * zz * (r / (1.0 + r) - kDavies * I);
}

double DELGAMMADAVIES(int z, double I, double A) {
  const double zz = static_cast<double>(z) * z;
  const double r = std::sqrt(I);
  return -A * kLn10 * zz * (1.0 / (2.0 * r * (1.0 + r) * (1.0 + r)) - kDavies);
}

double GAMMAWATEQDH(int z, double I, double A, double B) {
  const double zz = static_cast<double>(z) * z;
  const double r = std::sqrt(I);
  return -A * zz * r / (1.0 + kIonSize * B * r) + kNeutralSalting * I;
}

double DELGAMMAWATEQDH(int z, double I, double A, double B) {
  const double zz = static_cast<double>(z) * z;
  const double r = std::sqrt(I);
  const double d = 1.0 + kIonSize * B * r;
  return kLn10 * (kNeutralSalting - A * zz / (2.0 * r * d * d));
}

namespace {

// The activity coefficients at ionic strength I (with logGammas) and the
// delgammas of the species' present amounts.
template <bool logGammas>
void Gammas(GeochemSystem& gc, double I) {
  if (!(gc.dhTemperature == gc.cellTemperature)) {
    gc.dh = DebyeHuckelConstants(gc.cellTemperature);
    gc.dhTemperature = gc.cellTemperature;
  }
  const DebyeHuckel dh = gc.dh;
  // The factors of the Davies equation that depend on I alone, once for
  // every charged species; each species' product is then formed in the order
  // of GAMMADAVIES and DELGAMMADAVIES (and GAMMAWATEQDH and DELGAMMAWATEQDH
  // for H+).
  const double r = std::sqrt(I);
  const double davies = r / (1.0 + r) - kDavies * I;
  const double delDavies = 1.0 / (2.0 * r * (1.0 + r) * (1.0 + r)) - kDavies;
  const double minusA = -dh.A;
  const double minusALn10 = -dh.A * kLn10;
  // The denominator of the extended Debye-Hueckel equation, as
  // GAMMAWATEQDH and DELGAMMAWATEQDH form it.
  const double dhDenominator = 1.0 + kIonSize * dh.B * r;
  for (auto& s : gc.allSpecies) {
    switch (s.Gflag) {
      case kGflagNeutral:
        if (logGammas) s.loggamma = kNeutralSalting * I;
        s.delgamma = kNeutralSaltingLn * s.Moles;
        break;
      case kGflagCharged: {
        const double zz = static_cast<double>(s.Charge) * s.Charge;
        if (logGammas) s.loggamma = minusA * zz * davies;
        s.delgamma = s.Moles * (minusALn10 * zz * delDavies);
        break;
      }
      case kGflagProton: {
        const double zz = static_cast<double>(s.Charge) * s.Charge;
        const double d = dhDenominator;
        if (logGammas) s.loggamma = -dh.A * zz * r / d + kNeutralSalting * I;
        s.delgamma = s.Moles * (kLn10 * (kNeutralSalting - dh.A * zz / (2.0 * r * d * d)));
        break;
      }
      default:
        if (logGammas) s.loggamma = 0.0;
        s.delgamma = 0.0;
        break;
    }
  }
}

}  // namespace

void UPDATEGAMMAS(GeochemSystem& gc, double I) { Gammas<true>(gc, I); }

void UpdateDelgammas(GeochemSystem& gc, double I) { Gammas<false>(gc, I); }

double UPDATEIONICSTRENGTH(const GeochemSystem& gc) {
  double sum = 0.0;
  for (const auto& s : gc.allSpecies) {
    if (s.role == SpeciesRole::Electron) continue;
    sum += static_cast<double>(s.Charge) * s.Charge * s.Moles;
  }
  return IonicStrengthOfSum(gc, sum);
}

double INITIALIONICSTRENGTH(const GeochemSystem& gc) {
  double sum = 0.0;
  for (const auto& c : gc.allComponents) {
    if (c.CompType != kMassBalance && c.CompType != kChargeBalance) continue;
    const int z = gc.allSpecies[static_cast<std::size_t>(c.masterSpecies)].Charge;
    sum += static_cast<double>(z) * z * c.Total;
  }
  return std::max(0.5 * sum / gc.waterMass, kIonicStrengthFloor);
}

}  // namespace peluna_gcsolver
