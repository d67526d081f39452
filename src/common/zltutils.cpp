/*
 * Reports a failed assertion or file operation on the console and then ends the run by throwing a
 * stop. Both checks return silently when all is well, so callers can make them after every step
 * without testing anything themselves.
 */
#include "common/zltutils.hpp"

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace zltutils {

// The last argument has no effect: a false condition stops the program whatever is passed.
void ASSERT(bool condition, std::string_view conditionText, std::string_view message, bool /*fatal*/) {
  if (condition) return;
  auto& out = zlt::Out();
  out << " *** ASSERT:  The following boolean expression is FALSE:\n";
  out << "     " << conditionText << '\n';
  out << "    " << message << '\n';
  zlt::Stop("ASSERT:  Fatal assertion failure - program terminated");
}

namespace {
std::string_view OperationName(std::int8_t operation) {
  static constexpr std::string_view kNames[] = {"open", "close", "read", "write", "rewind", "backsp", "inquire"};
  // Operation codes start at 1, so code 1 is "open" at index 0. Other codes give an empty name,
  // which CheckFileIOStatus reports as an unrecognized operation.
  if (operation >= 1 && operation <= 7) return kNames[operation - 1];
  return {};
}
}  // namespace

void CheckFileIOStatus(std::int8_t operation, std::string_view fileName, int status, std::string_view caller,
                       std::optional<std::string_view> variable) {
  if (status == 0) return;
  auto& out = zlt::Out();
  auto file = ftext::TrimRight(fileName);
  auto op = OperationName(operation);
  // A variable name is used only for reads and writes; with other operations it is ignored.
  bool readOrWrite = operation == kFileRead || operation == kFileWrite;
  if (readOrWrite && variable) {
    out << " ***!  CheckFileIOStatus: Error on attempt to " << op << " variable '" << ftext::TrimRight(*variable)
        << "'\n";
    out << "       from " << file << '\n';
  } else if (readOrWrite) {
    out << " ***!  Error on attempt to " << op << " file  '" << file << "'\n";
  } else if (!op.empty()) {
    out << " ***!  CheckFileIOStatus: Error on attempt to " << op << " file '" << file << "'\n";
  } else {
    out << " ***!  Unrecognized file operation on " << file << '\n';
  }
  out << "       fileOpStatus = " << ffmt::I0(status) << '\n';
  if (status < 0) out << "       Unexpected end of data encountered.\n";
  out << "       This procedure (CheckFileIOStatus) was invoked by " << caller << ".\n";
  out << "       Program terminated.\n";
  zlt::Stop("CheckFileIOStatus: fatal file operation error");
}

}  // namespace zltutils
