// Writing a file so that a failure never leaves a broken file in place of a
// good one: the new file is written under a temporary name in the target's
// folder and renamed over the target only when it is complete and closed.
// Until Commit() succeeds, destruction removes the temporary file and leaves
// any existing target untouched.
//
// A process that is killed cannot remove its temporary file. Each temporary
// file is therefore held locked while its writer lives, and Prepare() first
// removes the unlocked temporary files of the same target that earlier runs
// left behind; a temporary file in use by another run is left alone.
#pragma once

#include <string>

namespace zlt {

class ReplaceFile {
 public:
  explicit ReplaceFile(std::string target);
  ~ReplaceFile();
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Removes stale temporary files of the target, then reserves a fresh
  // temporary name beside it; false when the folder cannot take one.
  bool Prepare();
  // The name to write to.
  const std::string& temporaryPath() const { return temp_; }
  const std::string& target() const { return target_; }
  // Copies the existing target into the temporary file (to change a file).
  bool CopyTargetToTemporary();
  // Renames the temporary file over the target; false when that fails.
  bool Commit();

  // Removes the temporary files of `target` that no living writer holds;
  // returns how many were removed.
  static int RemoveStaleTemporaries(const std::string& target);

 private:
  void Release();

  std::string target_;
  std::string temp_;
  int lockFd_ = -1;  // open on the temporary file, holding its lock
  bool committed_ = false;
};

}  // namespace zlt
