// Item readers of the stored initialisation texts, for the initial-conditions
// readers: integers, reals, vectors and texts, one stored line per call.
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

// The integer reader names itself otherwise in two of its lines.
constexpr Member kInt{"Get_Init_DataItem_Int", Family::Init, false, "GetFileInput_InitFileInput_DataItem_Int",
                      "GetFileInput_Init_DataItem called from "};
// These members leave the two alternative names of the integer reader empty, so their messages
// fall back on the member's own name and the family's text.
constexpr Member k3Int{"Get_Init_DataItem_3Int", Family::Init};
constexpr Member kVecInt{"Get_Init_DataItem_VecInt", Family::Init};
constexpr Member kVecIntStr{"Get_Init_DataItem_VecIntStr", Family::Init};
constexpr Member kReal{"Get_Init_DataItem_Real", Family::Init};
constexpr Member kVecReal{"Get_Init_DataItem_VecReal", Family::Init};
constexpr Member kVecRealnoN{"Get_Init_DataItem_VecRealnoN", Family::Init};
constexpr Member kStr{"Get_Init_DataItem_Str", Family::Init, true};

}  // namespace

// Returns just when the initialisation text is open; both failures report the caller and end in
// zlt::Stop, so there is no result to test.
void Open_Init_File(const InputLayer& input, std::string_view name, PnFileRecord& record, std::string_view caller,
                    int callNum) {
  const Call call{caller, callNum};
  auto& out = zlt::Out();
  // input.AbstractIOFlag has to be set before this call; in text mode units are connected through
  // OpenTextUnit instead, and the record is not touched here.
  if (!input.AbstractIOFlag) {
    out << " Open_Init_File:  Conflict: this abstract IO function has been invoked when\n";
    out << "    PELUNA input mode has been set to \"text input\": - Program logic error.\n";
    detail::CallerLine("Open_Init_File", call);
    zlt::Stop("Open_Init_File:  this abstract IO function has been invoked when input mode is text");
  }
  if (pnsimio::OpenPNInit_OK(input.io, name, record)) return;
  out << " Open_Init_File:  error from procedure OpenPNInitFileIn_OK\n";
  detail::CallerLine("Open_Init_File", call);
  zlt::Stop("Open_Init_File:  error from OpenPNInitFileIn_OK");
}

void Get_Init_DataItem_Int(InputLayer& input, PnFileRecord& record, int& value, std::string_view caller,
                           int callNum) {
  // The local target lives until ReadItems returns, which is as long as the span over it is used.
  const Target target{&value};
  detail::ReadItems(input, record, kInt, std::span<const Target>(&target, 1), {caller, callNum});
}

void Get_Init_DataItem_3Int(InputLayer& input, PnFileRecord& record, int& first, int& second, int& third,
                            std::string_view caller, int callNum) {
  // The order of the targets is the order on the line: 4 5 6 gives first = 4, second = 5 and third
  // = 6.
  const std::array<Target, 3> targets{&first, &second, &third};
  detail::ReadItems(input, record, k3Int, targets, {caller, callNum});
}

void Get_Init_DataItem_VecInt(InputLayer& input, PnFileRecord& record, StridedView<int> values, int n,
                              std::string_view caller, int callNum) {
  detail::ReadVector(input, record, kVecInt, values, n, {caller, callNum});
}

void Get_Init_DataItem_VecIntStr(InputLayer& input, PnFileRecord& record, StridedView<int> values, int n,
                                 std::string& text, std::size_t width, std::string_view caller, int callNum) {
  // n is checked against the view before reading; the text is the item after the n integers and is
  // padded or cut to width afterwards.
  detail::ReadIntsThenText(input, record, kVecIntStr, values, n, text, width, {caller, callNum});
}

void Get_Init_DataItem_Real(InputLayer& input, PnFileRecord& record, float& value, std::string_view caller,
                            int callNum) {
  const Target target{&value};
  detail::ReadItems(input, record, kReal, std::span<const Target>(&target, 1), {caller, callNum});
}

void Get_Init_DataItem_VecReal(InputLayer& input, PnFileRecord& record, StridedView<float> values, int count,
                               std::string_view caller, int callNum) {
  detail::ReadVector(input, record, kVecReal, values, count, {caller, callNum});
}

void Get_Init_DataItem_VecRealnoN(InputLayer& input, PnFileRecord& record, StridedView<float> values,
                                  std::string_view caller, int callNum) {
  // There is no count argument: the size of the view is the number of items asked for, so the
  // caller must pass a view of just the elements to fill.
  detail::ReadVector(input, record, kVecRealnoN, values, values.size(), {caller, callNum});
}

void Get_Init_DataItem_Str(InputLayer& input, PnFileRecord& record, std::string_view format, std::string& value,
                           std::size_t width, std::string_view caller, int callNum, int* status) {
  // A non-null status receives the outcome of interpreting the text, but for this family a stored
  // line that cannot be fetched stops the run even then; the end of the text is singled out for
  // forcing texts alone.
  detail::ReadText(input, record, kStr, format, value, width, {caller, callNum}, status);
}

void BACK_INIT_ONE_LINE(InputLayer& input, PnFileRecord& record, std::string_view caller, int callNum) {
  const Call call{caller, callNum};
  auto& out = zlt::Out();
  if (input.AbstractIOFlag) {
    if (pnsimio::BackPNInitOneLine_OK(input.io, record)) return;
    out << " BACK_INIT_ONE_LINE:  error from procedure BackPNInitOneLine_OK\n";
    detail::CallerLine("BACK_INIT_ONE_LINE", call);
    zlt::Stop("BACK_INIT_ONE_LINE:  error from BackPNInitOneLine_OK");
  }
  // In text mode the unit is reopened and skipped forward, so the line read last is delivered
  // again by the next read.
  detail::BackspaceUnit(input, record, "BACK_INIT_ONE_LINE", call);
}

}  // namespace peluna_input
