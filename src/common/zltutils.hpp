// Assertions and file-operation checks that always stop on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zltutils {

// File operations reported by CheckFileIOStatus.
enum FileOp : std::int8_t {
  kFileOpen = 1,
  kFileClose = 2,
  kFileRead = 3,
  kFileWrite = 4,
  kFileRewind = 5,
  kFileBackspace = 6,
  kFileInquire = 7,
};

// Stops whenever the condition is false, whatever `fatal` says: every
// caller treats a broken assertion as the end of the run.
void ASSERT(bool condition, std::string_view conditionText, std::string_view message, bool fatal);

void CheckFileIOStatus(std::int8_t operation, std::string_view fileName, int status, std::string_view caller,
                       std::optional<std::string_view> variable = std::nullopt);

}  // namespace zltutils
