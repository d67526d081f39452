// The constants of the water-quality model: the 23 constant groups of the
// simulation file, loaded once per run in their fixed order into their
// records (pnconstants.hpp) and copied from there into the parameter store
// (peluna_input_params.hpp). Nine groups (Fe, Al, Zn, Mn, As, Su, Colour,
// Diagenesis, ASS) are only fetched: the model reads their records.
//
// A group that a process of this configuration uses must be in the file and
// hold values: a group the file lacks, or one holding the netCDF fill value
// (defined but never written), stops the run at set-up with a line naming
// the group. A group that no process of this configuration uses is not
// needed: when the file lacks it the run goes on without it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "wq/input/peluna_input.hpp"
#include "wq/input/peluna_input_params.hpp"
#include "wq/simfile/pnconfiglayout.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace peluna_input {

// What a group routine reads and fills.
struct ConstantsTarget {
  const pnsimio::PnSimIO& io;
  const pnlayout::ConfigValues& config;  // negg, for the spawning fractions
  pnlayout::Constants& constants;        // the group records
  peluna_params::Parameters& params;
};

// Fetches all 23 groups and copies them, writing the progress lines when
// debug is on; stops at the first group this configuration needs that cannot
// be loaded.
void Read_constants_simFile(const InputLayer& input, const pnlayout::ConfigValues& config,
                            const pnlayout::HardwireValues& hardwire, pnlayout::Constants& constants,
                            peluna_params::Parameters& params);

// One group of the loading sequence: its routine, its table (for the fill
// check), its lines and whether a configuration uses it.
struct GroupLoad {
  bool (*routine)(const ConstantsTarget&);
  const pnlayout::ConstGroup* group;
  std::string_view name;      // the group as the fill line names it
  std::string_view progress;  // empty: no progress line
  std::string_view debugFailure;
  std::string_view failure;
  bool (*used)(const pnlayout::ConfigValues&, const pnlayout::HardwireValues&);
  std::string_view debugIndent = "  ";
  std::string_view failureIndent = "  ";
};

// The sequence over a table of groups (Read_constants_simFile: the 23).
void LoadConstantGroups(std::span<const GroupLoad> groups, const ConstantsTarget& target,
                        const pnlayout::HardwireValues& hardwire);

// The group routines, in their order of loading: true when the group's
// record was fetched and (where the group copies) copied. A failed fetch
// copies nothing, so no parameter of the group changes.
bool WQCONST_SIMFILE_GENERAL(const ConstantsTarget& target);
bool WQCONST_SIMFILE_PHYTO(const ConstantsTarget& target);
bool WQCONST_SIMFILE_BAC(const ConstantsTarget& target);
bool WQCONST_SIMFILE_ZOOP(const ConstantsTarget& target);
bool WQCONST_SIMFILE_JF(const ConstantsTarget& target);
bool WQCONST_SIMFILE_FISH(const ConstantsTarget& target);
bool WQCONST_SIMFILE_BENTHIC(const ConstantsTarget& target);
bool WQCONST_SIMFILE_FE(const ConstantsTarget& target);
bool WQCONST_SIMFILE_AL(const ConstantsTarget& target);
bool WQCONST_SIMFILE_ZN(const ConstantsTarget& target);
bool WQCONST_SIMFILE_MN(const ConstantsTarget& target);
bool WQCONST_SIMFILE_AS(const ConstantsTarget& target);
bool WQCONST_SIMFILE_SU(const ConstantsTarget& target);
bool WQCONST_SIMFILE_SS(const ConstantsTarget& target);
bool WQCONST_SIMFILE_DO(const ConstantsTarget& target);
bool WQCONST_SIMFILE_CNP(const ConstantsTarget& target);
bool WQCONST_SIMFILE_SEDIMENT(const ConstantsTarget& target);
bool WQCONST_SIMFILE_DIAGENESIS(const ConstantsTarget& target);
bool WQCONST_SIMFILE_ASS(const ConstantsTarget& target);
bool WQCONST_SIMFILE_ORGCHM(const ConstantsTarget& target);
bool WQCONST_SIMFILE_COLOUR(const ConstantsTarget& target);
bool WQCONST_SIMFILE_BIOCONST(const ConstantsTarget& target);
bool WQCONST_SIMFILE_PATH(const ConstantsTarget& target);

// ---- the copies of the groups into the parameter store ------------------------

// One function per copying group, called once its record was fetched: every
// slot of every field that the store takes, whatever groups the
// configuration simulates; the fields the model does not use stay behind in
// the record.
namespace copy {

bool General(const ConstantsTarget& target);
bool Phyto(const ConstantsTarget& target);
bool BioCon(const ConstantsTarget& target);
bool Zoop(const ConstantsTarget& target);
bool JF(const ConstantsTarget& target);
bool Fish(const ConstantsTarget& target);
bool Benthic(const ConstantsTarget& target);
bool Path(const ConstantsTarget& target);
bool Bac(const ConstantsTarget& target);
bool SS(const ConstantsTarget& target);
bool DO(const ConstantsTarget& target);
bool CNP(const ConstantsTarget& target);
bool Sediment(const ConstantsTarget& target);
bool OrgComp(const ConstantsTarget& target);

// ---- what the copies share -------------------------------------------------

// The values of a record field into the slots of a parameter array from
// `first` on (a kind's place in a composite array).
template <class T, std::size_t N, std::size_t M>
void Place(const std::array<T, N>& values, std::array<T, M>& slots, std::size_t first = 0) {
  static_assert(N <= M, "a field has no more values than its destination has slots");
  if (first > M - N) peluna_params::SlotIndexError(static_cast<int>(first), 0, static_cast<int>(M - N + 1), 1);
  std::copy(values.begin(), values.end(), slots.begin() + static_cast<std::ptrdiff_t>(first));
}

// Row `row` (0-based) of a table of `rows` rows held first index fastest,
// into the slots of a parameter array (one per column).
template <class T, std::size_t N, std::size_t M>
void TakeRow(const std::array<T, N>& table, int rows, int row, std::array<T, M>& slots) {
  static_assert(N % M == 0, "a table has whole rows of its destination's slots");
  if (rows <= 0 || row < 0 || row >= rows || static_cast<std::size_t>(rows) * M != N) {
    peluna_params::SlotIndexError(row, 0, rows, static_cast<int>(M));
  }
  for (std::size_t c = 0; c < M; ++c) slots[c] = table[static_cast<std::size_t>(row) + static_cast<std::size_t>(rows) * c];
}

// The composite temperature values (22 slots) into the temperature array,
// then the bacteria slot again from the bacteria group: slot 22 always ends
// with the bacteria's value.
void CompositeTemperature(std::span<const float> composite, float bacteria, peluna_params::TempSlotArray& slots);

// The number of spawning days, Nspawn truncated toward zero; not a number or
// out of the integer range gives the smallest integer.
int SpawningDays(float Nspawn);

// The spawning fractions: all nine slots cleared, then the stored fractions
// of the first SpawningDays(Nspawn) egg groups (none below 1, all nine above
// 9) copied. A number of days other than negg is noted on standard output;
// it is no failure.
void SpawningFractions(float Nspawn, int negg, std::span<const float> stored,
                       std::array<float, peluna_params::kNumEggGroups>& fSpawn);

// The names of the noch biologically active chemical components. A count
// above the room of the group (5), or a name longer than the 5 characters
// that the model's identifiers leave for it, is refused with a line naming
// it: false, and nothing changes. A count of 0 or less gives no names.
bool OrgCompNames(int noch, std::span<const std::string> names, peluna_params::OrgCompParams& orgComp);

}  // namespace copy

}  // namespace peluna_input
