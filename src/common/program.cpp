/*
 * Runs a program's body and turns its normal return or a standard exception into an exit status.
 */
#include "common/program.hpp"

#include <iostream>
#include <new>

#include "common/console.hpp"
#include "common/stop.hpp"

namespace zlt {

int RunProgram(const std::function<void()>& body) {
  try {
    body();
    Out().flush();
    return kExitNormal;
  } catch (const StopError& stop) {
    if (stop.channel() == StopError::Channel::StandardError) {
      // Flushed first so that earlier output comes before the error text when both streams share a
      // terminal.
      Out().flush();
      std::cerr << TerminalSafe(stop.message()) << '\n';
      Out() << stop.details();
    } else {
      Out() << stop.message() << '\n' << stop.details();
    }
    Out().flush();
    // The thrower chooses the exit status; the handlers below use a fixed one.
    return stop.exitStatus();
  } catch (const std::bad_alloc&) {
    // This handler must precede the std::exception one, which would also catch bad_alloc.
    Out().flush();
    std::cerr << "Out of memory." << '\n';
    return kExitUntested;
  } catch (const std::exception& e) {
    Out().flush();
    std::cerr << "Internal error: " << TerminalSafe(e.what()) << '\n';
    return kExitUntested;
  }
}

}  // namespace zlt
