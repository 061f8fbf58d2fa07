/*
 * Starts a program with its output sent to files in a temporary directory, and follows it until it
 * ends. The constructor spawns it and asks GLib to report its end through OnEnded, which sets
 * ended_. That report arrives from the main loop, so Ended() and ExitedWith() change only while a
 * test runs the loop, for instance through RunUntil. The output files can be read while the
 * program still runs, and the destructor removes them.
 */
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gio/gio.h>
#include <glib/gstdio.h>

#include "tests/support/main_loop.h"

namespace tarvenna::testing {

namespace {

std::string Built(const std::string& name) {
  const char* build = std::getenv("TARVENNA_BUILD_DIR");
  return std::string(build ? build : ".") + "/" + name;
}

}  // namespace

Program::Program() : Program(Built("tarvenna"), {}) {}

Program::Program(const std::string& path, const std::vector<std::string>& arguments) {
  char* dir = g_dir_make_tmp("tarvenna-program-XXXXXX", nullptr);
  dir_ = dir ? dir : "";
  g_free(dir);
  // The array borrows its pointers from path and arguments, which outlive the spawn call, and
  // needs the closing null to mark its end.
  std::vector<const char*> argv{path.c_str()};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_set_stdout_file_path(launcher, (dir_ + "/stdout").c_str());
  g_subprocess_launcher_set_stderr_file_path(launcher, (dir_ + "/stderr").c_str());
  GError* error = nullptr;
  process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  // On failure process_ stays null: Started() is false and the destructor has nothing to wait for.
  if (!process_) {
    ADD_FAILURE() << "cannot start " << path << ": " << error->message;
    g_error_free(error);
    return;
  }
  g_subprocess_wait_async(process_, nullptr, OnEnded, this);
}

Program::~Program() {
  if (process_ && !ended_) {
    g_subprocess_force_exit(process_);
    // The pending wait holds a pointer to this object, so the loop runs until OnEnded has been
    // called, for at most five seconds.
    EXPECT_TRUE(RunUntil([&] { return ended_; }, std::chrono::seconds(5))) << "the program outlived its end";
  }
  if (process_) g_object_unref(process_);
  // The files go first, as g_rmdir removes only an empty directory.
  for (const char* name : {"/stdout", "/stderr"}) g_remove((dir_ + name).c_str());
  g_rmdir(dir_.c_str());
}

bool Program::ExitedWith(int status) const {
  // GLib allows these questions only once the process has ended, so ended_ is tested first. A
  // program killed by a signal did not exit, and gives false for every status.
  return ended_ && g_subprocess_get_if_exited(process_) && g_subprocess_get_exit_status(process_) == status;
}

std::string Program::Read(const std::string& name) const {
  std::ifstream in(dir_ + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Program::Stdout() const { return Read("/stdout"); }
std::string Program::Stderr() const { return Read("/stderr"); }

std::vector<std::string> Program::Complaints() const {
  std::vector<std::string> found;
  std::istringstream lines(Stderr());
  for (std::string line; std::getline(lines, line);) {
    // "(org.tarvenna.Tarvenna:12): Gtk-WARNING **: x" counts, while the same warning after
    // "(WebKitWebProcess:13)" does not. A line starting with "tarvenna:" passes both tests without
    // naming a level.
    const bool ours = line.find("(org.tarvenna.Tarvenna:") != std::string::npos || line.rfind("tarvenna:", 0) == 0;
    const bool bad = line.find("WARNING") != std::string::npos || line.find("CRITICAL") != std::string::npos ||
                     line.rfind("tarvenna:", 0) == 0;
    if (ours && bad) found.push_back(line);
  }
  return found;
}

void Program::OnEnded(GObject*, GAsyncResult* result, void* self) {
  auto* program = static_cast<Program*>(self);
  g_subprocess_wait_finish(program->process_, result, nullptr);
  program->ended_ = true;
}

}  // namespace tarvenna::testing
