// Per-cell accessors of the grid records: what the processes read of a
// cell's physics and geometry, gathered in the order of their cell list.
#include <string>

#include "common/fortranformat.hpp"
#include "common/fixedtext.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_utilities_support.hpp"
#include "wq/coupling/peluna_physical.hpp"

namespace peluna_physical {

namespace {

// Copies fields of the grid records into the caller's buffer, one value per listed cell or
// sediment point. Gather checks the buffer length and copies in list order; the temperature and
// depth accessors then adjust the copied values in place, so the grid itself stays unchanged. The
// two bathymetry functions work apart from it: they stop the run when the grid holds no
// bathymetry, and GetBathy places its values by point number instead of list position.
void Gather(std::string_view routine, std::span<float> out, const std::vector<float>& field,
            std::span<const int> list) {
  peluna_utilities::detail::RequireLength(routine, out.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) out[i] = field[static_cast<std::size_t>(list[i])];
}

// Does not return, which is why the callers can read BATHY straight after their test for an empty
// field.
[[noreturn]] void NoBathymetry(std::string_view routine) {
  zlt::Stop(std::string(routine) + ":  the hydrodynamic driver supplies no bathymetry");
}

}  // namespace

void GETTEMP(std::span<float> out, const peluna::Grid& g, std::span<const int> cells, std::string_view units) {
  Gather("GETTEMP", out, g.HYS.TEMP, cells);
  const auto u = ftext::TrimRight(units);
  // The match is exact, so any other text, such as "k", leaves degC. A cell at 20 degC gives
  // 293.15 with "K".
  if (u == "K" || u == "Kelvin") {
    for (std::size_t i = 0; i < cells.size(); ++i) out[i] += 273.15f;
  }
}

void GETSALINITY(std::span<float> out, const peluna::Grid& g, std::span<const int> cells) {
  Gather("GETSALINITY", out, g.HYS.SAL, cells);
}

void GETDEPTH(std::span<float> out, const peluna::Grid& g, std::span<const int> cells, std::string_view position) {
  Gather("GETDEPTH", out, g.DWQ.LZ, cells);
  const auto p = ftext::TrimRight(position);
  // Stays 0 for an empty or unknown position, which then gives the top face. For a cell with its
  // top at 3 m and a thickness of 2 m, "mid" gives 4 m and "bot" 5 m.
  float share = 0.0f;  // of the thickness below the top face
  if (p == "top" || p == "TOP") {
    share = 0.0f;
  } else if (p == "mid" || p == "MID") {
    share = 0.5f;
  } else if (p == "bot" || p == "BOT") {
    share = 1.0f;
  }
  // The exact comparison is sound because share only ever holds one of the literals set above.
  if (share == 0.0f) return;
  for (std::size_t i = 0; i < cells.size(); ++i) out[i] += share * g.DWQ.DZ[static_cast<std::size_t>(cells[i])];
}

void GETHEIGHTS(std::span<float> out, const peluna::Grid& g, std::span<const int> cells) {
  Gather("GETHEIGHTS", out, g.DWQ.HEIGHT, cells);
}

void GETDZ(std::span<float> out, const peluna::Grid& g, std::span<const int> cells) {
  Gather("GETDZ", out, g.DWQ.DZ, cells);
}

void GETDX(std::span<float> out, const peluna::Grid& g, std::span<const int> cells) {
  Gather("GETDX", out, g.DWQ.DX, cells);
}

void GETDY(std::span<float> out, const peluna::Grid& g, std::span<const int> cells) {
  Gather("GETDY", out, g.DWQ.DY, cells);
}

void GetSedArea(std::span<float> out, const peluna::Grid& g, std::span<const int> points) {
  for (int p : points) {
    // Points count from 0, so sgrids itself is already out of range: with 10 points the last one
    // accepted is 9.
    if (p >= g.sgrids) zlt::Stop("Problem in GetSedArea: cell index > sgrids");
  }
  Gather("GetSedArea", out, g.DWQ.SEDAREA, points);
}

float AverageWaterLevel(const peluna::Model& m, std::span<const int> points) {
  const auto& g = m.grid;
  if (g.BATHY.empty()) NoBathymetry("AverageWaterLevel");
  // Summed in double, so that rounding does not build up over a long list of points.
  double sum = 0.0;
  for (int p : points) {
    // BATHY is indexed by sediment point but LZ by cell, so SED2BOT leads from the point to its
    // bottom cell. A bathymetry of 12 m over a bottom cell whose top lies at 10 m adds 2 m.
    sum += g.BATHY[static_cast<std::size_t>(p)] - g.DWQ.LZ[static_cast<std::size_t>(g.SED2BOT[static_cast<std::size_t>(p)])];
  }
  // An empty list has no level: 0.
  const float level = points.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(points.size()));
  std::string line;
  ffmt::ListLine(line) << "AverageWaterLevel executed OK: " << level;
  peluna::DebugLine(m.debug, line);
  return level;
}

void GetBathy(std::span<float> out, const peluna::Model& m, std::span<const int> points) {
  const auto& g = m.grid;
  if (g.BATHY.empty()) NoBathymetry("GetBathy");
  // The buffer is sized by sgrids and not by the list, because the values are stored under their
  // point numbers.
  peluna_utilities::detail::RequireLength("GetBathy", out.size(), static_cast<std::size_t>(g.sgrids));
  // A list holding only point 4 fills out[4] and leaves the other entries as the caller had them.
  for (int p : points) out[static_cast<std::size_t>(p)] = g.BATHY[static_cast<std::size_t>(p)];
  // Without a debug file, or before the first step, the echo line is not even built.
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  std::string line;
  ffmt::ListLine echo(line);
  echo << "GetBathy executed OK: ";
  for (int s = 0; s < g.sgrids; ++s) echo << out[static_cast<std::size_t>(s)];
  peluna::DebugLine(m.debug, line);
}

}  // namespace peluna_physical
