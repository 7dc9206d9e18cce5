/*
 * Runs the local network as a child process and learns its ports from the first line the child
 * prints. Start spawns the child with its output on a pipe, blocks until that line arrives and
 * accepts it only if all four services have a port. The object keeps the line as text, and port
 * and url search it on each call. The destructor ends the child and reaps it.
 */
#include "tests/side_services/localnet_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace veln::tests {
namespace {

constexpr char kPython[] = "/usr/bin/python3";

// Reads one line from the child's output; empty when it ended without one.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

Result<std::unique_ptr<LocalNet>, std::string> LocalNet::Start() {
  const char* root = std::getenv("VELN_PROJECT_ROOT");
  if (root == nullptr) return Err(std::string("VELN_PROJECT_ROOT is not set"));
  int from_child[2];
  // Close-on-exec keeps both pipe ends out of the child; the adddup2 copy onto standard output
  // does not inherit the flag.
  if (pipe2(from_child, O_CLOEXEC) != 0) return Err("pipe: " + std::string(std::strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, root);
  std::vector<std::string> args = {kPython, "-m", "localnet", "--free-ports"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end, ReadLine would never see the end of output from a child that
  // died early.
  close(from_child[1]);
  if (spawned != 0) {
    close(from_child[0]);
    return Err("spawn: " + std::string(std::strerror(spawned)));
  }
  std::string line = ReadLine(from_child[0]);
  // From here the object owns the child and the pipe, so the error return below also stops the
  // network.
  auto net = std::unique_ptr<LocalNet>(new LocalNet(pid, from_child[0], std::move(line)));
  for (const char* service : {"node", "faucet", "scoring", "admin"}) {
    if (net->port(service) <= 0) return Err("localnet did not report its ports: " + net->ports_line_);
  }
  return net;
}

LocalNet::~LocalNet() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  close(stdout_fd_);
}

int LocalNet::port(std::string_view service) const {
  const std::string key = "\"" + std::string(service) + "\": ";
  const std::size_t at = ports_line_.find(key);
  // Zero stands for an unknown service, which Start treats as a missing port.
  if (at == std::string::npos) return 0;
  // atoi stops at the first non-digit: in {"node": 9000, "faucet": 9123} "node" gives 9000.
  return std::atoi(ports_line_.c_str() + at + key.size());
}

std::string LocalNet::url(std::string_view service) const {
  return "http://127.0.0.1:" + std::to_string(port(service));
}

}  // namespace veln::tests
