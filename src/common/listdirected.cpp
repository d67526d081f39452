/*
 * Reads values from a text file into caller-supplied targets and reports how far each read got.
 * Read takes lines from the file object, lets the scanner split them into items and has each item
 * converted straight into its target. Skip moves the same file position without looking at the
 * text, so calls must follow the order of the file's lines. A failure comes back as a status in
 * the ReadResult; a caller that cannot go on hands that result to Untested, which words the
 * message and stops the program.
 */
#include "common/listdirected.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/fortranformat.hpp"
#include "common/freeformscan.hpp"
#include "common/stop.hpp"

namespace listdirected {

int Input::Open(const std::string& path) {
  std::error_code ec;
  // Folders are refused here because some systems let a folder be opened for reading and fail only
  // at the first read. With ec a missing path does not throw but falls through to the open below.
  if (std::filesystem::is_directory(path, ec)) return EISDIR;
  // Cleared so that an error left by an earlier call is not reported; ENOENT stands in when the
  // open sets none, which keeps a failure nonzero.
  errno = 0;
  if (file_.Open(path)) return 0;
  return errno != 0 ? errno : ENOENT;
}

ReadResult Input::Read(std::span<const Target> targets) {
  using freeform::Item;
  ReadResult result;
  std::string line;
  Item item;
  // The body runs before the test, so an empty target list still uses up one line.
  do {
    if (file_.ReadLine(line) != freeform::kReadOK) {
      result.status = freeform::kReadEnd;
      return result;
    }
    result.line = file_.lineNumber();
    freeform::Scanner scan(line);
    bool malformed = false;
    while (result.reached < targets.size() && scan.Next(item, malformed)) {
      if (malformed) {
        result.status = freeform::kReadError;
        result.value = item.text;
        result.expected = KindOf(targets[result.reached]);
        return result;
      }
      if (item.kind == Item::Kind::Slash) {
        result.slash = true;
        return result;
      }
      // Both limits matter: "5*1" with two targets left fills two and drops the other three
      // repeats. An item without a value skips the assignment but still counts its targets as
      // reached.
      for (long long r = 0; r < item.repeat && result.reached < targets.size(); ++r) {
        if (item.kind == Item::Kind::Value && !freeform::AssignItem(item, targets[result.reached])) {
          result.status = freeform::kReadError;
          result.value = item.text;
          result.expected = KindOf(targets[result.reached]);
          return result;
        }
        if (!item.cutWord.empty() && result.cutWord.empty() &&
            std::holds_alternative<std::string*>(targets[result.reached])) {
          result.cutWord = item.cutWord;
        }
        ++result.reached;
      }
    }
  } while (result.reached < targets.size());
  return result;
}

int Input::Skip(int n) {
  std::string line;
  for (int k = 0; k < n; ++k) {
    if (file_.ReadLine(line) != freeform::kReadOK) return freeform::kReadEnd;
  }
  return freeform::kReadOK;
}

void Input::Untested(const ReadResult& result, std::string_view what) const {
  std::string diagnostic;
  // At the end of the file result.line may still be 0, so the file's own counter is used.
  if (result.status < 0) {
    diagnostic = "End of file in " + name() + " after line " + ffmt::I0(lineNumber()) + " while reading " +
                 std::string(what);
  } else {
    diagnostic = "Read error in " + name() + " at line " + ffmt::I0(result.line) + " while reading " +
                 std::string(what) + ": '" + result.value + "' is not a valid " + std::string(result.expected);
  }
  zlt::StopUntested(diagnostic);
}

std::string_view KindOf(const Target& target) {
  // The last branch takes every remaining type, so a new non-real target type needs its own
  // branch.
  return std::visit(
      [](auto* p) -> std::string_view {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return "text";
        } else if constexpr (std::is_same_v<T, bool>) {
          return "logical value (T or F)";
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, long long>) {
          return "integer";
        } else {
          return "real number";
        }
      },
      target);
}

}  // namespace listdirected
