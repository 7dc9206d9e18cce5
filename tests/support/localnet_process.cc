/*
 * Forks a Python child with its stdout on a pipe, waits for its first line and takes the port
 * numbers from it. The pid and the read end then pass to a handle, whose destructor stops and
 * reaps the child. When no usable line arrives, the child is stopped the same way before the error
 * is returned.
 */
#include "tests/support/localnet_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>
#include <utility>

namespace veln::tests {
namespace {

constexpr int kStartTimeoutMs = 30000;

// Reads up to the first newline, waiting at most the start time-out in all.
std::optional<std::string> ReadLine(int fd) {
  std::string line;
  // One deadline covers the whole line: each poll gets the time still left, so bytes that trickle
  // in cannot extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char c;
    // End of file lands here too, so a child that exits early ends the wait at once.
    if (read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
}

std::map<std::string, int> PortsOf(const std::string& line) {
  std::map<std::string, int> ports;
  // Digits must follow the colon directly: {"node": 9000, "mode": "x"} yields just node = 9000.
  static const std::regex kEntry("\"(\\w+)\":\\s*(\\d+)");
  for (std::sregex_iterator it(line.begin(), line.end(), kEntry), end; it != end; ++it) {
    ports[(*it)[1]] = std::stoi((*it)[2]);
  }
  return ports;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  // 100 tries 50 ms apart give the child about 5 seconds to exit before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::optional<LocalnetProcess> LocalnetProcess::Start(const std::string& source_root,
                                                      std::string& error) {
  int out[2];
  // O_CLOEXEC closes both ends at exec; the copy that dup2 puts on stdout does not carry the flag
  // and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return std::nullopt;
  }
  // Built before the fork: the child only calls what is safe between fork and exec.
  const std::string python_path = "PYTHONPATH=" + source_root;
  char* const environment[] = {const_cast<char*>(python_path.c_str()),
                               const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
  const pid_t pid = fork();
  if (pid < 0) {
    error = "fork failed";
    return std::nullopt;
  }
  if (pid == 0) {
    // The network goes with the test, even when the test is killed before its teardown.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out[1], STDOUT_FILENO);
    if (chdir(source_root.c_str()) != 0) _exit(127);
    execle("/usr/bin/python3", "python3", "-m", "localnet", "--free-ports",
           static_cast<char*>(nullptr), environment);
    _exit(127);
  }
  // While the parent holds a copy of the write end, read cannot report end of file after the
  // child's death.
  close(out[1]);
  std::optional<std::string> line = ReadLine(out[0]);
  std::map<std::string, int> ports = line ? PortsOf(*line) : std::map<std::string, int>{};
  if (!ports.contains("node")) {
    error = line ? "unexpected first line: " + *line : "localnet did not report its ports";
    Stop(pid);
    close(out[0]);
    return std::nullopt;
  }
  return LocalnetProcess(pid, out[0], std::move(ports));
}

LocalnetProcess::LocalnetProcess(LocalnetProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stdout_fd_(std::exchange(other.stdout_fd_, -1)),
      ports_(std::move(other.ports_)) {}

LocalnetProcess::~LocalnetProcess() {
  // A moved-from handle holds -1, which must not reach kill: there it addresses every process the
  // caller may signal.
  if (pid_ > 0) Stop(pid_);
  if (stdout_fd_ >= 0) close(stdout_fd_);
}

std::string LocalnetProcess::Url(const std::string& service) const {
  return "http://127.0.0.1:" + std::to_string(ports_.at(service));
}

}  // namespace veln::tests
