#pragma once
// The real binary as a child: run with arguments on a temp folder's data,
// its output kept in run.log beside them.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

// The exit code of the binary with `args` (data in <dir>/data, output in
// <dir>/run.log), stopped after two minutes if it hangs; -1 when it did not exit.
inline int RunGame(const TempDir& dir, const std::string& args) {
    const std::filesystem::path leaks =
        dir.Write("lsan.supp",
                  "leak:libdbus-1.so\nleak:libX11.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\n");
    const std::string command = "LSAN_OPTIONS=suppressions=" + leaks.string() +
                                " timeout 120 " TEMPOLANE_BINARY " --data-dir " +
                                (dir.path() / "data").string() + " " + args + " > " +
                                (dir.path() / "run.log").string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
