/*
 * Runs a child program with its standard output on a pipe, gathers what it writes until the pipe
 * ends or a deadline passes, then reaps the child and turns its status into an exit code. The file
 * actions of the spawn are released by a scope object, also when a call throws. The write end of
 * the pipe is closed in the parent right after the spawn, or the read loop would not see the end
 * of the output.
 */
#include "tests/bootloader/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/test_env.h"

extern char** environ;

namespace dalu::bootloader::test {
namespace {

using Clock = std::chrono::steady_clock;

class SpawnActions {
public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDir, int timeoutMs) {
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  SpawnActions actions;
  // dup2 clears close-on-exec on the copy, while both original pipe ends close at exec; the child
  // thus keeps the pipe only as its standard output.
  posix_spawn_file_actions_adddup2(actions.get(), output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addchdir_np(actions.get(), workingDir.c_str());
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // argv points into the strings of `words`, so `words` must be complete before this and must not
  // change until the spawn.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
  ::close(output[1]);
  if (spawned != 0) {
    ::close(output[0]);
    throw std::runtime_error("cannot start " + program.string());
  }
  ProgramRun run;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Measured anew in each round, so the time-out covers the whole run and not the gap between
    // two outputs.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watched{output[0], POLLIN, 0};
    if (left <= 0 || ::poll(&watched, 1, static_cast<int>(left)) == 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    char chunk[4096];
    const ssize_t count = ::read(output[0], chunk, sizeof chunk);
    if (count <= 0) break;
    run.output.append(chunk, static_cast<std::size_t>(count));
  }
  ::close(output[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal, such as the SIGKILL above, has no exit code and yields -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::filesystem::path TreldProgram() { return dalu::test::BinDir() / "treld"; }

}  // namespace dalu::bootloader::test
