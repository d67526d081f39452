// The mechanism shared by the item readers of the initialisation and forcing
// texts: fetch the next line, read the items, and the failure lines of each
// reader. Only the item readers include it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/freeform.hpp"
#include "wq/input/peluna_input.hpp"

namespace peluna_input::detail {

// The two families of item readers: their texts name the stored-text reader
// they fetch lines with and the family's caller.
enum class Family { Init, Forcing };

// One item reader as its failure lines name it.
struct Member {
  std::string_view name;  // e.g. "Get_Init_DataItem_VecReal"
  Family family;
  bool readsText = false;  // a text reader: a missing line says that nothing can be read
  // Where a reader's lines name it otherwise: the line-not-available line and
  // the caller line of a read error (empty: the usual texts).
  std::string_view nextLineName{};
  std::string_view readErrorCaller{};
};

// Who asked: the caller's routine name and its call number.
struct Call {
  std::string_view caller;
  int number;
};

// "call_num = [nn]": the call number in two columns.
std::string CallNumber(int number);

// The layer's target list, emptied, for the targets of one read.
std::vector<freeform::Target>& Targets(InputLayer& input);

// Reads the targets from the next line by the rules of the input mode and
// stops with the member's lines on any failure.
void ReadItems(InputLayer& input, PnFileRecord& record, const Member& member, std::span<const freeform::Target> targets,
               Call call);

// One text item by the format ("*" free-form, "(An)" fixed columns), made
// `width` long. With a status, a failed read or (forcing only) the end of a
// stored text returns its nonzero status instead of stopping.
void ReadText(InputLayer& input, PnFileRecord& record, const Member& member, std::string_view format,
              std::string& value, std::size_t width, Call call, int* status);

// Text mode: moves the record's unit back one line, so the next read takes
// the line read last again (nothing before the first line); stops with the
// lines of `who` when that fails.
void BackspaceUnit(InputLayer& input, const PnFileRecord& record, std::string_view who, Call call);

// A text made exactly `width` characters long: blank-padded or cut.
void FitText(std::string& text, std::size_t width);

// Refuses a count larger than the destination (a caller's programming error).
void CheckCount(const Member& member, int count, int size, Call call);

// n integers into elements 0..n-1 and then one text of `width` characters,
// from one line.
void ReadIntsThenText(InputLayer& input, PnFileRecord& record, const Member& member, StridedView<int> values, int n,
                      std::string& text, std::size_t width, Call call);

// The caller line of the open and step-back operations:
// "    <who> called from <caller>   call_num = [nn]".
void CallerLine(std::string_view who, Call call);

// Targets for elements 0..count-1 of a view (count <= 0: none), appended.
template <class T>
void AppendTargets(std::vector<freeform::Target>& targets, StridedView<T> values, int count) {
  for (int k = 0; k < count; ++k) targets.emplace_back(&values[k]);
}

// count values into elements 0..count-1 of a view, from one line.
template <class T>
void ReadVector(InputLayer& input, PnFileRecord& record, const Member& member, StridedView<T> values, int count,
                Call call) {
  CheckCount(member, count, values.size(), call);
  auto& targets = Targets(input);
  AppendTargets(targets, values, count);
  ReadItems(input, record, member, targets, call);
}

}  // namespace peluna_input::detail
