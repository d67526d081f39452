// Writing a file so that a failure never leaves a broken file in place of a
// good one: the new file is written under a temporary name in the target's
// folder and renamed over the target only when it is complete and closed.
// Until Commit() succeeds, destruction removes the temporary file and leaves
// any existing target untouched.
#pragma once

#include <string>

namespace zlt {

class ReplaceFile {
 public:
  explicit ReplaceFile(std::string target);
  ~ReplaceFile();
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Reserves a fresh temporary name beside the target; false when the folder
  // cannot take one.
  bool Prepare();
  // The name to write to.
  const std::string& temporaryPath() const { return temp_; }
  const std::string& target() const { return target_; }
  // Copies the existing target into the temporary file (to change a file).
  bool CopyTargetToTemporary();
  // Renames the temporary file over the target; false when that fails.
  bool Commit();

 private:
  std::string target_;
  std::string temp_;
  bool committed_ = false;
};

}  // namespace zlt
