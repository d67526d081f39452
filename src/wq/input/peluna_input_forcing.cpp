// Item readers of the stored forcing texts (a configuration file per forcing
// type and the data files it names), for the forcing-data engine and the
// water-quality data initialisation: open by name, one stored line per item
// read, one line back.
#include <algorithm>
#include <array>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/input/peluna_input_items.hpp"

namespace peluna_input {

namespace {

using detail::Call;
using detail::Family;
using detail::Member;
using freeform::Target;

// A Member carries what the shared routines need to know about a reader: the name printed in its
// failure messages and the family, which selects the procedure that fetches the stored line. The
// printed name can differ from the function's name.
constexpr Member kInt{"Get_Forcing_DataItem_Int", Family::Forcing};
constexpr Member kReal{"Get_Forcing_DataItem_Real", Family::Forcing};
constexpr Member kDouble{"Get_Forcing_DataItem_Realr_wq", Family::Forcing};
// The extra true marks a text reader; when no stored line can be fetched, its failure report gains
// one more line before the stop.
constexpr Member kStr{"Get_Forcing_DataItem_Str", Family::Forcing, true};
constexpr Member kVecStr{"Get_Forcing_DataItem_VecStr", Family::Forcing};
constexpr Member kStrRealInt{"Get_Forcing_DataItem_StrRealInt", Family::Forcing};
constexpr Member kStrVecReal{"Get_Forcing_DataItem_StrVecReal", Family::Forcing};
constexpr Member kVecInt{"Get_Forcing_DataItem_VecInt", Family::Forcing};
constexpr Member kVecReal{"Get_Forcing_DataItem_VecReal", Family::Forcing};
constexpr Member kVecIntStr{"Get_Forcing_DataItem_VecIntStr", Family::Forcing};

// The target is held by value, so a span of length one over the parameter stays valid for the
// whole of ReadItems.
void ReadOne(InputLayer& input, PnFileRecord& record, const Member& member, Target target, Call call) {
  detail::ReadItems(input, record, member, std::span<const Target>(&target, 1), call);
}

template <class Real>
void ReadStrRealInt(InputLayer& input, PnFileRecord& record, std::string& word, std::size_t width, Real& real,
                    int& integer, Call call) {
  // Targets are filled in list order, so the line must hold the word, then the real, then the
  // integer.
  const std::array<Target, 3> targets{&word, &real, &integer};
  detail::ReadItems(input, record, kStrRealInt, targets, call);
  // The word arrives with its own length and is fitted after the read: "abc" with width 5 ends as
  // "abc" and two blanks.
  detail::FitText(word, width);
}

}  // namespace

// Needs input.AbstractIOFlag to be set beforehand. True is the one value that is returned: a mode
// conflict or a failed open ends in zlt::Stop, so callers have no false case to handle.
bool Open_Forcing_File(const InputLayer& input, std::string_view name, PnFileRecord& record,
                       std::string_view caller, int callNum) {
  const Call call{caller, callNum};
  auto& out = zlt::Out();
  // In text mode a record's file_id is the number of a unit connected through OpenTextUnit, so the
  // mode is checked before the record is handed on to be opened as a stored text.
  if (!input.AbstractIOFlag) {
    out << " Open_Forcing_File:  Conflict: this abstract IO function has been invoked when\n";
    out << "    PELUNA input mode has been set to \"text input\".\n";
    detail::CallerLine("Open_Forcing_File", call);
    zlt::Stop("Open_Forcing_File:  this abstract IO function has been invoked when input mode is text");
  }
  if (pnsimio::OpenPNForcing_OK(input.io, name, record)) return true;
  out << " Open_Forcing_File:  error from procedure OpenPNForcing_OK\n";
  detail::CallerLine("Open_Forcing_File", call);
  zlt::Stop("Open_Forcing_File:  error from OpenPNForcing_OK");
}

void Get_Forcing_DataItem_Int(InputLayer& input, PnFileRecord& record, int& value, std::string_view caller,
                              int callNum) {
  ReadOne(input, record, kInt, &value, {caller, callNum});
}

void GET_FORCING_DATAITEM_REAL_SNGL(InputLayer& input, PnFileRecord& record, float& value,
                                    std::string_view caller, int callNum) {
  ReadOne(input, record, kReal, &value, {caller, callNum});
}

void GET_FORCING_DATAITEM_REAL_DBLE(InputLayer& input, PnFileRecord& record, double& value,
                                    std::string_view caller, int callNum) {
  ReadOne(input, record, kDouble, &value, {caller, callNum});
}

// format is "*" for a free-form word or "(An)" for a column field. With status given, a bad item
// or the end of the text is returned through it and value stays as it was; with a null status both
// stop the run.
void Get_Forcing_DataItem_Str(InputLayer& input, PnFileRecord& record, std::string_view format, std::string& value,
                              std::size_t width, std::string_view caller, int callNum, int* status) {
  detail::ReadText(input, record, kStr, format, value, width, {caller, callNum}, status);
}

void Get_Forcing_DataItem_VecStr(InputLayer& input, PnFileRecord& record, StridedView<std::string> values,
                                 std::size_t width, int count, std::string_view caller, int callNum) {
  detail::ReadVector(input, record, kVecStr, values, count, {caller, callNum});
  // Just the first count strings are fitted to width; elements after them are left alone by this
  // loop.
  for (int k = 0; k < count; ++k) detail::FitText(values[k], width);
}

void Get_Forcing_DataItem_StrRealInt(InputLayer& input, PnFileRecord& record, std::string& word, std::size_t width,
                                     float& real, int& integer, std::string_view caller, int callNum) {
  ReadStrRealInt(input, record, word, width, real, integer, {caller, callNum});
}

void Get_Forcing_DataItem_StrRealInt(InputLayer& input, PnFileRecord& record, std::string& word, std::size_t width,
                                     double& real, int& integer, std::string_view caller, int callNum) {
  ReadStrRealInt(input, record, word, width, real, integer, {caller, callNum});
}

void Get_Forcing_DataItem_StrVecReal(InputLayer& input, PnFileRecord& record, std::string& word, std::size_t width,
                                     StridedView<float> values, int count, std::string_view caller, int callNum) {
  const Call call{caller, callNum};
  // The check comes before target pointers are taken, since a count above values.size() would
  // point past the view.
  detail::CheckCount(kStrVecReal, count, values.size(), call);
  if (input.AbstractIOFlag) {
    // The whole view is cleared, not just count elements: with 5 elements and a count of 3, the
    // last two are 0 after the read. In text mode they keep their old values.
    for (int k = 0; k < values.size(); ++k) values[k] = 0.0f;
  }
  auto& targets = detail::Targets(input);
  // The list is shared state in input and comes back empty; the word is put in first because it
  // stands first on the line.
  targets.emplace_back(&word);
  detail::AppendTargets(targets, values, count);
  detail::ReadItems(input, record, kStrVecReal, targets, call);
  detail::FitText(word, width);
}

void Get_Forcing_DataItem_VecInt(InputLayer& input, PnFileRecord& record, StridedView<int> values, int count,
                                 std::string_view caller, int callNum) {
  detail::ReadVector(input, record, kVecInt, values, count, {caller, callNum});
}

void Get_Forcing_DataItem_VecReal(InputLayer& input, PnFileRecord& record, StridedView<float> values, int count,
                                  std::string_view caller, int callNum) {
  detail::ReadVector(input, record, kVecReal, values, count, {caller, callNum});
}

void Get_Forcing_DataItem_VecIntStr(InputLayer& input, PnFileRecord& record, StridedView<int> values, int count,
                                    std::string& word, std::size_t width, std::string_view caller, int callNum) {
  detail::ReadIntsThenText(input, record, kVecIntStr, values, count, word, width, {caller, callNum});
}

void Back_Forcing_One_Line(InputLayer& input, PnFileRecord& record, std::string_view caller, int callNum) {
  const Call call{caller, callNum};
  // The two modes step back differently: a text unit is reopened and skipped forward, while a
  // stored text needs just its record.
  if (!input.AbstractIOFlag) {
    detail::BackspaceUnit(input, record, "Back_Forcing_One_Line", call);
    return;
  }
  if (pnsimio::BackPNForcingOneLine_OK(record)) return;
  zlt::Out() << " Back_Forcing_One_Line:  error from procedure BackPNForcingOneLine_OK \n";
  detail::CallerLine("Back_Forcing_One_Line", call);
  zlt::Stop("Back_Forcing_One_Line: error from BackPNForcingOneLine_OK");
}

}  // namespace peluna_input
