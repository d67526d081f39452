// The binding, the input mode, the text units and the mechanism shared by
// every item reader.
#include "wq/input/peluna_input_items.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace peluna_input {

namespace {

// Continuation lines of a message start with this, under a first line that starts with one blank.
constexpr std::string_view kIndent = "    ";

}  // namespace

// ---- binding and input mode ------------------------------------------------------

void InitPN_IO(InputLayer& input, int driver, int trSimFileId, int pnSimFileId) {
  // Has to succeed before the other routines use input.io, which holds the binding to the
  // simulation file; a return means it did.
  if (pnsimio::InitPNSimIO_OK(input.io, driver, trSimFileId, pnSimFileId)) return;
  constexpr std::string_view kText = "InitPN_IO:  Fatal error on attempt to initialise PELUNA abstract IO";
  zlt::Out() << ' ' << kText << '\n';
  zlt::Stop(kText);
}

// The flag decides between stored lines and text units in the item readers and the steps back, so
// it must be known before the first of them runs.
void Set_Abstract_IO_Flag(InputLayer& input) {
  if (pnsimio::GetPNAbstractInput_OK(input.io, input.AbstractIOFlag)) return;
  auto& out = zlt::Out();
  out << " Set_Abstract_IO_Flag:  Error on attempt to obtain value of the abstract IO\n";
  out << kIndent << "flag from SimFile via function GetPNAbstractInput_OK\n";
  zlt::Stop("Set_Abstract_IO_Flag:  Fatal error on attempt to get abstract IO flag from SimFile");
}

int OpenTextUnit(InputLayer& input, int unit, const std::string& path) {
  // Dropping an earlier connection first has two effects: a failed open leaves the unit
  // unconnected, and emplace, which does not replace an existing key, finds the number free.
  input.units.erase(unit);
  listdirected::Input file;
  // A failed open is returned as a nonzero status and does not stop the run, leaving the decision
  // to the caller.
  const int status = file.Open(path);
  if (status == 0) input.units.emplace(unit, std::move(file));
  return status;
}

// Erasing a number that is not connected does nothing, so a second close has no effect.
void CloseTextUnit(InputLayer& input, int unit) { input.units.erase(unit); }

namespace detail {

namespace {

std::string_view Procedure(const Member& member) {
  return member.family == Family::Init ? "GetPNInitNextLine_OK" : "GetPNForcingNextLine_OK";
}

std::string_view FamilyCaller(const Member& member) {
  return member.family == Family::Init ? "Get_Init_DataItem called from " : "Get_Forcing_DataItem called from ";
}

[[noreturn]] void LineNotAvailable(const Member& member, Call call) {
  auto& out = zlt::Out();
  // The alternative name, where a member has one, goes into the first line of the report; the stop
  // text keeps member.name.
  const std::string_view name = member.nextLineName.empty() ? member.name : member.nextLineName;
  out << ' ' << name << ":  error from procedure " << Procedure(member) << '\n';
  out << kIndent << FamilyCaller(member) << call.caller << "   " << CallNumber(call.number) << '\n';
  if (member.readsText) out << kIndent << "Can't even get data from SimFile so have to stop\n";
  zlt::Stop(std::string(member.name) + ":  error from " + std::string(Procedure(member)));
}

// The text unit a record names in text mode, or null.
listdirected::Input* UnitOf(InputLayer& input, const PnFileRecord& record) {
  // In text mode file_id is the unit number; for stored texts the same field is a file index
  // counted from 1. Null means nothing is connected under that number.
  const auto it = input.units.find(record.file_id);
  return it == input.units.end() ? nullptr : &it->second;
}

// The name of the file a stored text came from, as the simulation file
// records it; empty when the record names no stored text.
std::string StoredTextName(const pnsimio::PnSimIO& io, const PnFileRecord& record) {
  auto nameAt = [](const std::vector<std::string>& names, int index) {
    // An index out of range gives an empty name, so that a failure report can still be completed
    // when the record's file_id fits no file.
    if (index < 0 || index >= static_cast<int>(names.size())) return std::string();
    return std::string(ftext::TrimRight(names[static_cast<std::size_t>(index)]));
  };
  // Tested first so that a record without a variable cannot match a catalogue id that is itself
  // kVoid.
  if (record.var_id == pnsimio::kVoid) return {};
  // file_id counts from 1: 1 gives index 0, while 0 gives -1, which nameAt answers with an empty
  // name.
  if (record.var_id == io.init.varId) return nameAt(io.init.files.FileNames, record.file_id - 1);
  for (const pnsimio::ForcingCatalogue& forcing : io.forcing) {
    if (!forcing.FieldExists) continue;
    // A configuration text has one name per forcing, while the data texts share a variable and are
    // told apart by file_id.
    if (record.var_id == forcing.ConfigVarID) return std::string(ftext::TrimRight(forcing.NameOfFile));
    if (record.var_id == forcing.DataVarID) return nameAt(forcing.DataFileNames, record.file_id - 1);
  }
  return {};
}

// Where a failed read stood: the line, its file and the text found there.
void WhereLine(std::string_view fileName, int lineNumber, std::string_view text) {
  auto& out = zlt::Out();
  const std::string_view found = ftext::TrimRight(text);
  out << kIndent << "line " << ffmt::I0(lineNumber) << " of " << (fileName.empty() ? "the stored text" : fileName);
  if (!found.empty()) out << ": " << found;
  out << '\n';
}

[[noreturn]] void ReadFailure(InputLayer& input, const PnFileRecord& record, const Member& member, int status,
                              Call call) {
  auto& out = zlt::Out();
  if (input.AbstractIOFlag) {
    const std::string_view caller = member.readErrorCaller.empty() ? FamilyCaller(member) : member.readErrorCaller;
    out << ' ' << member.name << ":  error while reading from internal file   readStatus = " << ffmt::I(status, 4)
        << '\n';
    out << kIndent << caller << call.caller << "   " << CallNumber(call.number) << '\n';
    // The temporary name lives until WhereLine returns, so the view of it stays valid; input.line
    // still holds the line that could not be interpreted.
    WhereLine(StoredTextName(input.io, record), record.line_num, input.line);
    zlt::Stop(std::string(member.name) + ":  internal file read error");
  }
  out << ' ' << member.name << ":  error while reading from text file   readStatus = " << ffmt::I(status, 4) << '\n';
  out << kIndent << "logical unit number = " << ffmt::I(record.file_id, 4) << "   Called from " << call.caller
      << "   " << CallNumber(call.number) << '\n';
  // The unit can be missing here, because a read on an unconnected number also ends in this
  // routine; the position is then left out.
  if (const listdirected::Input* unit = UnitOf(input, record)) {
    out << kIndent << "line " << ffmt::I0(unit->lineNumber()) << " of " << unit->name() << '\n';
  }
  zlt::Stop(std::string(member.name) + ":  text file read error");
}

// The next stored line into input.line, the library's NUL fill read as
// blanks. A forcing text that has delivered every line gives false when
// `endOfText` is wanted; any other failure stops.
bool NextLine(InputLayer& input, PnFileRecord& record, const Member& member, Call call, bool endOfTextWanted) {
  // The buffer is shared state in input: the next read overwrites it, and ReadFailure prints it.
  std::string& line = input.line;
  bool ok = false;
  if (member.family == Family::Init) {
    ok = pnsimio::GetPNInitNextLine_OK(input.io, record, line);
  } else if (endOfTextWanted) {
    int status = pnsimio::kLineDelivered;
    ok = pnsimio::GetPNForcingNextLine_OK(input.io, record, line, status);
    // This is the one place that returns false, so callers that pass endOfTextWanted as false can
    // ignore the result.
    if (!ok && status == pnsimio::kEndOfText) return false;
  } else {
    ok = pnsimio::GetPNForcingNextLine_OK(input.io, record, line);
  }
  if (!ok) LineNotAvailable(member, call);
  // Done before the line is parsed or cut into a field, so that the fill does not become part of a
  // word.
  std::replace(line.begin(), line.end(), '\0', ' ');
  return true;
}

// The width n of a fixed-column text format "(An)" (blanks around it and the
// letter's case do not matter); false for any other format.
bool TextFieldWidth(std::string_view format, std::size_t& width) {
  std::string_view f = ftext::TrimRight(ftext::TrimLeft(format));
  // Four characters is the shortest accepted form, "(A1)"; the size is tested first so that f[1]
  // exists.
  if (f.size() < 4 || f.front() != '(' || f.back() != ')' || std::toupper(static_cast<unsigned char>(f[1])) != 'A') {
    return false;
  }
  // "(A80)" has 5 characters, so 2 are taken from position 2, leaving "80".
  f = f.substr(2, f.size() - 3);
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), width);
  // Digits must fill the rest of the parentheses and give more than 0: "(A8X)" and "(A0)" are
  // refused. width may have been changed even so, and counts just when the result is true.
  return ec == std::errc() && end == f.data() + f.size() && width > 0;
}

// A fixed-column text field of the record: the first n characters (blanks
// where the record is shorter); a field wider than the value keeps its
// rightmost characters, a narrower one is padded.
void TakeField(std::string_view record, std::size_t fieldWidth, std::string& value, std::size_t width) {
  // From "ABCDEFGH", a field of 6 into a value of width 4 is cut to "ABCDEF" and then gives
  // "CDEF"; a field of 2 gives "AB" and two blanks.
  const std::string field = ftext::Pad(record.substr(0, std::min(record.size(), fieldWidth)), fieldWidth);
  value = fieldWidth >= width ? field.substr(fieldWidth - width) : ftext::Pad(field, width);
}

}  // namespace

std::string CallNumber(int number) { return "call_num = [" + ffmt::I(number, 2) + "]"; }

std::vector<freeform::Target>& Targets(InputLayer& input) {
  // The list is reused between reads, so a second call empties what an earlier one collected;
  // finish one read before building the next.
  input.targets.clear();
  return input.targets;
}

// Works in both directions: "abc" becomes "ab" for width 2 and gains two blanks for width 5.
void FitText(std::string& text, std::size_t width) { text.resize(width, ' '); }

void CheckCount(const Member& member, int count, int size, Call call) {
  // A count equal to size passes, and so do 0 and negative counts; a count of 4 for 3 elements
  // stops the run.
  if (count <= size) return;
  auto& out = zlt::Out();
  out << ' ' << member.name << ":  count = " << ffmt::I0(count) << " is more than the " << ffmt::I0(size)
      << " elements of the destination\n";
  out << kIndent << FamilyCaller(member) << call.caller << "   " << CallNumber(call.number) << '\n';
  zlt::Stop(std::string(member.name) + ":  count exceeds the destination");
}

void BackspaceUnit(InputLayer& input, const PnFileRecord& record, std::string_view who, Call call) {
  // EBADF stands unless a connected unit replaces it, so an unconnected number is reported as a
  // failed backspace.
  int status = EBADF;
  if (listdirected::Input* unit = UnitOf(input, record)) {
    // The unit is read again from its start up to the line before the one
    // read last.
    const int back = unit->lineNumber() - 1;
    status = back < 0 ? 0 : unit->Open(std::string(unit->name()));
    if (status == 0 && back > 0 && unit->Skip(back) != freeform::kReadOK) status = EIO;
  }
  if (status == 0) return;
  auto& out = zlt::Out();
  out << ' ' << who << ":  error while executing a backspace on text file   backStatus = " << ffmt::I(status, 4)
      << '\n';
  out << kIndent << "logical unit number = " << ffmt::I(record.file_id, 4) << "   Called from " << call.caller << "   "
      << CallNumber(call.number) << '\n';
  zlt::Stop(std::string(who) + ":  text file backspace error");
}

void CallerLine(std::string_view who, Call call) {
  zlt::Out() << kIndent << who << " called from " << call.caller << "   " << CallNumber(call.number) << '\n';
}

void ReadIntsThenText(InputLayer& input, PnFileRecord& record, const Member& member, StridedView<int> values, int n,
                      std::string& text, std::size_t width, Call call) {
  CheckCount(member, n, values.size(), call);
  auto& targets = Targets(input);
  AppendTargets(targets, values, n);
  // Appended last because the text follows the n integers on the line.
  targets.emplace_back(&text);
  ReadItems(input, record, member, targets, call);
  FitText(text, width);
}

void ReadItems(InputLayer& input, PnFileRecord& record, const Member& member, std::span<const freeform::Target> targets,
               Call call) {
  int status = freeform::kReadOK;
  // Stored mode fetches one line and parses just that, while text mode lets the unit do its own
  // reading. The outcomes meet in one status, and anything but kReadOK stops the run, so callers
  // may use their targets as soon as this returns.
  if (input.AbstractIOFlag) {
    NextLine(input, record, member, call, false);
    status = freeform::ParseItems(input.line, targets);
  } else if (listdirected::Input* unit = UnitOf(input, record)) {
    status = unit->Read(targets).status;
  } else {
    status = freeform::kReadError;
  }
  if (status != freeform::kReadOK) ReadFailure(input, record, member, status, call);
}

// A format other than "*" or the column form gives kReadError. A non-null status takes over the
// handling of that, of a bad item and of the end of a unit or forcing text; other failures to
// fetch a stored line stop the run regardless.
void ReadText(InputLayer& input, PnFileRecord& record, const Member& member, std::string_view format,
              std::string& value, std::size_t width, Call call, int* status) {
  const bool freeForm = ftext::TrimRight(format) == "*";
  std::size_t fieldWidth = 0;
  const bool fixed = !freeForm && TextFieldWidth(format, fieldWidth);
  // The word goes to a scratch text first, so a failed read leaves the
  // caller's value as it was.
  std::string word = value;
  const freeform::Target target{&word};
  int result = freeform::kReadOK;
  if (input.AbstractIOFlag) {
    // NextLine can return false just when its last argument is true, which requires a non-null
    // status, so the assignment through it below has a target.
    if (!NextLine(input, record, member, call, status != nullptr && member.family == Family::Forcing)) {
      *status = freeform::kReadEnd;
      return;
    }
    if (freeForm) {
      result = freeform::ParseItems(input.line, std::span<const freeform::Target>(&target, 1));
    } else if (fixed) {
      TakeField(input.line, fieldWidth, word, width);
    } else {
      // The stored line has been fetched by now although the format is unknown; in the text branch
      // below an unknown format reads nothing.
      result = freeform::kReadError;
    }
  } else if (listdirected::Input* unit = UnitOf(input, record)) {
    if (freeForm) {
      result = unit->Read(std::span<const freeform::Target>(&target, 1)).status;
    } else if (fixed && unit->ReadLine(input.line) == freeform::kReadOK) {
      TakeField(input.line, fieldWidth, word, width);
    } else {
      // With a column format this point is reached when ReadLine failed, which is passed on as the
      // end of the file; otherwise the format itself is the error.
      result = fixed ? freeform::kReadEnd : freeform::kReadError;
    }
  } else {
    result = freeform::kReadError;
  }
  if (result == freeform::kReadOK) {
    value = std::move(word);
    // Needed for a free-form word, which has its own length; TakeField already delivers width
    // characters.
    FitText(value, width);
  }
  // The status is written on success too, so the caller can test it without setting it first.
  if (status != nullptr) {
    *status = result;
    return;
  }
  if (result != freeform::kReadOK) ReadFailure(input, record, member, result, call);
}

}  // namespace detail

}  // namespace peluna_input
