// Fitting of the temperature functions of all 22 temperature slots:
//
//   fT(T) = v^(T-20)                       below Tsta,
//   fT(T) = v^(T-20) - v^(k(T-a)) + b      from Tsta up to Tmax, 0 above,
//
// with k, a and b chosen so that the curve is continuous at Tsta, peaks at
// Topt and is 0 at Tmax. Continuity and the two conditions reduce to one
// equation in k, solved by Newton steps; a and b follow from k. Negative
// Tsta, Topt and Tmax give k, a and b directly, and the three temperatures
// are then read off the curve. The coefficients of the configured groups and
// a table of fT from 0 to 40 degC go to the configuration report.
//
// Everything is single precision, as the coefficients are stored.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_utilities_limits.hpp"
#include "wq/coupling/peluna_initial.hpp"

namespace peluna_initial {

namespace {

namespace pp = peluna_params;

constexpr int kReportedSlots = 21;  // the bacteria slot is never reported
constexpr int kFirstBenthicSlot = 16;
constexpr int kSeagrassSlot = pp::kTempSlotSeagrass;
constexpr float kStartTolerance = 0.05f;
constexpr float kToleranceStep = 0.01f;
constexpr int kPassesPerTolerance = 100;
// The tolerance grows by 0.01 every 100 passes, so a fit still running after
// this many passes has a residual that never comes near 0 (an infinite one,
// for instance): it has failed.
constexpr int kMaxPasses = 100000;

// A configured group of a slot: its column (0 when the group has none), its
// keyword and its descriptive name.
struct SlotGroup {
  bool configured = false;
  int column = 0;
  bool benthic = false;
};

// Column of group `number` in its list: taken at the first position at
// which the number occurs in the group list; 0 when it has none.
int ColumnOf(const std::vector<int>& list, const std::vector<int>& columns, int number) {
  const auto it = std::find(list.begin(), list.end(), number);
  if (it == list.end()) return 0;
  const auto position = static_cast<std::size_t>(it - list.begin());
  return position < columns.size() ? columns[position] : 0;
}

SlotGroup GroupOfSlot(const peluna::Model& m, int s) {
  const auto& c = m.config;
  const auto& cols = m.cols;
  auto of = [](int count, const std::vector<int>& list, const std::vector<int>& columns, int number, bool benthic) {
    SlotGroup g;
    g.configured = count > 0 && std::find(list.begin(), list.end(), number) != list.end();
    if (g.configured) g.column = ColumnOf(list, columns, number);
    g.benthic = benthic;
    return g;
  };
  if (s < pp::kTempSlotJellyfish) return of(c.nphy, c.aphy, cols.colPhyto, s + 1, false);
  if (s == pp::kTempSlotJellyfish) return of(c.njel, c.ajel, cols.colJelly, 1, false);
  if (s < pp::kTempSlotFish) return of(c.nzoo, c.azoo, cols.colZoop, s - pp::kTempSlotZoo + 1, false);
  if (s < pp::kTempSlotMacroalgae) return of(c.nfsh, c.afsh, cols.colFish, s - pp::kTempSlotFish + 1, false);
  if (s < kSeagrassSlot) return of(c.nmac, c.amac, cols.colMacro, s - pp::kTempSlotMacroalgae + 1, true);
  if (s == kSeagrassSlot) return of(c.nsea, c.asea, cols.colSeagrass, 1, true);
  return {};
}

std::string_view GroupName(int s) {
  if (s < pp::kTempSlotJellyfish) return AlgaeName(s + 1);
  if (s == pp::kTempSlotJellyfish) return JellyName(1);
  if (s < pp::kTempSlotFish) return ZooName(s - pp::kTempSlotZoo + 1);
  if (s < pp::kTempSlotMacroalgae) return FishName(s - pp::kTempSlotFish + 1);
  return BenthicName(s - pp::kTempSlotMacroalgae + 1);  // macroalgae 1-4, then the seagrass
}

// The keyword of a column: three-dimensional or benthic.
std::string Keyword(const peluna::Model& m, int column) {
  const auto& id = m.ident;
  if (column >= 1 && column <= m.cols.na3d && static_cast<std::size_t>(column) <= id.names3D.size()) {
    return id.names3D[static_cast<std::size_t>(column - 1)];
  }
  const int benthic = column - m.cols.na3d;
  if (benthic >= 1 && static_cast<std::size_t>(benthic) <= id.names2D.size()) {
    return id.names2D[static_cast<std::size_t>(benthic - 1)];
  }
  return "NULL";
}

struct Fit {
  float k = 0.0f, a = 0.0f, b = 0.0f;
};

// k from the Newton iteration on
//   F(k) = k Q v^(k Topt) - P (v^(k Tmax) - v^(k Tsta)),
// P = v^(Topt-20), Q = v^(Tmax-20). The tolerance is shared by all slots of
// one call: a relaxation made for one slot stays for the later ones. NaN
// when the iteration does not end.
float SolveK(float v, float Tsta, float Topt, float Tmax, float& tol) {
  const float P = std::pow(v, Topt - 20.0f);
  const float Q = std::pow(v, Tmax - 20.0f);
  const float lnv = std::log(v);
  float k = 6.0f;
  float r = tol + 1.0f;
  int counter = 0;
  for (int pass = 0;; ++pass) {
    if ((-tol < r && r < tol) || std::isnan(r)) return k;
    if (pass == kMaxPasses) return std::numeric_limits<float>::quiet_NaN();
    if (++counter == kPassesPerTolerance) {
      tol += kToleranceStep;
      counter = 0;
    }
    const float vOpt = std::pow(v, k * Topt);
    const float vMax = std::pow(v, k * Tmax);
    const float vSta = std::pow(v, k * Tsta);
    r = k * Q * vOpt - P * (vMax - vSta);
    const float dF = Q * vOpt * (1.0f + k * Topt * lnv) - P * lnv * (Tmax * vMax - Tsta * vSta);
    k = k - r / dF;
  }
}

Fit FitSlot(float v, float Tsta, float Topt, float Tmax, float& tol) {
  Fit f;
  f.k = SolveK(v, Tsta, Topt, Tmax, tol);
  if (f.k == 0.0f) return f;
  const float P = std::pow(v, Topt - 20.0f);
  f.a = -std::log(P / (f.k * std::pow(v, f.k * Topt))) / (f.k * std::log(v));
  f.b = std::pow(v, f.k * (Tsta - f.a));
  return f;
}

// With the coefficients given: Tmax, Topt and Tsta read off the curve on a
// 0.1 degC grid from 0 to 40 degC; a temperature never met keeps its value.
void ReadOffCurve(pp::TemperatureParams& t, int s, float tol) {
  const float v = t.vT[static_cast<std::size_t>(s)];
  const float k = t.k[static_cast<std::size_t>(s)], a = t.a[static_cast<std::size_t>(s)],
              b = t.b[static_cast<std::size_t>(s)];
  float highest = 0.0f;
  for (int j = 0; j <= 400; ++j) {
    const float T = static_cast<float>(j) / 10.0f;
    const float rise = std::pow(v, T - 20.0f);
    const float f = rise - std::pow(v, k * (T - a)) + b;
    if (f > 0.0f) t.Tmax[static_cast<std::size_t>(s)] = T;
    if (f > highest) {
      t.Topt[static_cast<std::size_t>(s)] = T;
      highest = f;
    }
    if (rise - tol < f && f < rise + tol) t.Tsta[static_cast<std::size_t>(s)] = T;
  }
}

[[noreturn]] void CannotSolve(const std::string& keyword, bool benthic) {
  const std::string name = keyword.substr(0, std::min<std::size_t>(7, keyword.size()));
  zlt::Out() << "\n  ERROR : Cannot solve temperature equation for : " << name << '\n'
             << std::string(benthic ? 10 : 12, ' ') << "(Try : Tmax > Topt + 6)\n\n\n"
             << "  STOP : Unable to solve temperature equation : " << name << '\n'
             << " INCOMPLETE RUN\n";
  zlt::Stop();
}

}  // namespace

void TEMPC(peluna::Model& m) {
  auto& report = peluna::ConfigReport(m.reports);
  auto& t = m.params.temperature;
  report << std::string(47, '-') << '\n'
         << "TEMPERATURE REPRESENTATION\n"
         << "Temperature function of the form :\n\n"
         << "    fT=v^(T-20)-v^(k(T-a))+b\n\n"
         << "and fT=(c*v)^(T-20)), T < Topt, for seagrass.\n\n"
         << "where :\n\n";
  std::array<int, kReportedSlots> columns3D{}, columns2D{};
  peluna::DebugLine(m.debug, "  Start temperature function calculations");

  float tol = kStartTolerance;
  for (int s = 0; s < pp::kNumTempSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const float v = t.vT[i];
    if (v == 1.0f) zlt::Out() << "\n  WARNING : vT for group " << ffmt::I(s + 1, 2) << " = 1.0\n\n";
    if (t.Tmax[i] < 0.0f && t.Tsta[i] < 0.0f && t.Topt[i] < 0.0f) {
      t.k[i] = -t.Tsta[i];
      t.a[i] = -t.Topt[i];
      t.b[i] = -t.Tmax[i];
      ReadOffCurve(t, s, tol);
    } else {
      const Fit f = FitSlot(v, t.Tsta[i], t.Topt[i], t.Tmax[i], tol);
      t.k[i] = f.k;
      t.a[i] = f.a;
      t.b[i] = f.b;
    }
    if (s == kSeagrassSlot) t.c = 1.2425375f / v;

    const SlotGroup group = GroupOfSlot(m, s);
    if (!group.configured) continue;
    (group.benthic ? columns2D : columns3D)[i] = group.column;
    report << "Group " << ffmt::LeftIn(GroupName(s), static_cast<int>(kGroupNameWidth)) << " :\n"
           << "Ts=" << ffmt::F(t.Tsta[i], 5, 2) << " Topt=" << ffmt::F(t.Topt[i], 5, 2)
           << " Tmax=" << ffmt::F(t.Tmax[i], 5, 2) << "v (theta) = " << ffmt::F(v, 5, 2) << '\n'
           << "k = " << ffmt::F(t.k[i], 6, 3) << " a = " << ffmt::F(t.a[i], 10, 3) << " b = " << ffmt::F(t.b[i], 8, 3)
           << '\n';
    if (s == kSeagrassSlot) {
      report << "c = " << ffmt::F(t.c, 5, 3) << "\n\n";
    } else {
      report << "\n\n";
    }
    // A curve that cannot be fitted: an optimum that the fall to Tmax leaves
    // no room for, or coefficients without a value.
    const bool finite = std::isfinite(t.k[i]) && std::isfinite(t.a[i]) && std::isfinite(t.b[i]);
    if (!finite || (t.k[i] < 0.1f && t.b[i] > 100.0f)) CannotSolve(Keyword(m, group.column), group.benthic);
  }
  peluna::DebugLine(m.debug, "    Functions calculated OK");

  // The table: the water-column groups, then the benthic groups, in slot order.
  report << "Temperature functions\n";
  std::string header = "    TEMP    ";
  std::array<int, kReportedSlots> slots{};
  int ncols = 0;
  for (const auto* list : {&columns3D, &columns2D}) {
    for (int s = 0; s < kReportedSlots; ++s) {
      const int column = (*list)[static_cast<std::size_t>(s)];
      if (column == 0) continue;
      header += ffmt::LeftIn(Keyword(m, column).substr(0, 8), 8);
      slots[static_cast<std::size_t>(ncols++)] = s;
    }
  }
  report << header << '\n';
  std::string line;
  for (int T = 0; T <= 40; ++T) {
    line.clear();
    ffmt::AppendF(line, static_cast<double>(T), 8, 2);
    for (int c = 0; c < ncols; ++c) {
      ffmt::AppendF(line, peluna_utilities::FTN(t, slots[static_cast<std::size_t>(c)], static_cast<float>(T)), 8, 2);
    }
    report << line << '\n';
  }
  peluna::DebugLine(m.debug, "    Functions printed OK");
  peluna::DebugLine(m.debug, "  Temperature functions OK");
}

}  // namespace peluna_initial
