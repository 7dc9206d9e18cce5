/*
 * Runs one epoll loop whose shared tables are changed on its own thread alone, so they need no
 * lock. Other threads reach it through Post, which queues a closure under the mutex and wakes the
 * loop by an eventfd. Each epoll entry carries an id and a kind instead of a pointer; Dispatch
 * looks the id up, so an event for something already gone finds nothing. After a connection has
 * handled an event or received its addresses, Settle must follow, since it alone erases finished
 * connections and renews what epoll watches for the others.
 */
#include "rpc/transport/grpc/reply_guard/guard_loop.h"

#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

// What an epoll entry stands for: the low two bits of its data, above them the id.
enum Kind : std::uint64_t { kWake = 0, kListener = 1, kClient = 2, kServer = 3 };

// For id 5 and kClient this gives 5 * 4 + 2 = 22; Dispatch gets the id back as 22 >> 2 = 5 and the
// kind as 22 & 3 = 2.
std::uint64_t Tag(std::uint64_t id, Kind kind) { return (id << 2) | kind; }

// Only this process may use a guard: anyone on the machine can reach an abstract socket.
bool FromThisProcess(int fd) {
  // The kernel recorded these credentials when the peer connected, so the peer cannot make them
  // up. A forked child that connects has another pid and is turned away; a failed lookup also
  // counts as a stranger.
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == getpid();
}

}  // namespace

GuardLoop& GuardLoop::Instance() {
  static GuardLoop* const loop = new GuardLoop();  // never destroyed: its thread never ends
  return *loop;
}

GuardLoop::GuardLoop()
    : epoll_(epoll_create1(EPOLL_CLOEXEC)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // The wake entry is registered before the thread starts, so a command posted early is still
  // noticed.
  epoll_event wake{EPOLLIN, {.u64 = Tag(0, kWake)}};
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake);
  std::thread([this] { Run(); }).detach();
}

std::uint64_t GuardLoop::AddListener(int fd, ServerAddress server,
                                     std::shared_ptr<const std::atomic<std::size_t>> ceiling) {
  // Listeners and connections draw from this one counter, which is atomic because callers' threads
  // and the loop both use it. Ids are not reused, unlike descriptors.
  const std::uint64_t id = next_id_++;
  // The caller gets the id before the listener is in place. A RemoveListener posted with that id
  // still finds it, because commands run in the order they were queued.
  Post([this, id, fd, server = std::move(server), ceiling = std::move(ceiling)]() mutable {
    listeners_.emplace(id, Listener{fd, std::move(server), std::move(ceiling)});
    epoll_event event{EPOLLIN, {.u64 = Tag(id, kListener)}};
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  });
  return id;
}

void GuardLoop::RemoveListener(std::uint64_t id) {
  Post([this, id] {
    if (const auto found = listeners_.find(id); found != listeners_.end()) {
      Forget(found->second.fd);
      close(found->second.fd);
      listeners_.erase(found);
    }
  });
}

void GuardLoop::Post(std::function<void()> command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
  }
  // The command is queued before the wake, so the woken loop finds it. The result may be ignored:
  // a counter too full to add to is still readable and wakes the loop anyway.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

void GuardLoop::RunCommands() {
  std::uint64_t count = 0;
  // Reading resets the counter, and must come before the swap: the other way round, a command
  // posted in between would have its wake swallowed and would wait for the next one.
  [[maybe_unused]] const ssize_t read_count = read(wake_, &count, sizeof count);
  std::vector<std::function<void()>> commands;
  {
    std::lock_guard lock(mutex_);
    commands.swap(commands_);
  }
  // The commands run with the mutex released, so they may call Post themselves; what they add is
  // run in a later round.
  for (std::function<void()>& command : commands) command();
}

void GuardLoop::Run() {
  // A TLS write to a server that hung up must fail with EPIPE, not end the process.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // The mask belongs to this thread, and to the resolver threads it starts, which inherit it; the
  // rest of the process keeps its own handling.
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  epoll_event events[64];
  for (;;) {
    // An interrupted wait returns -1 with EINTR, so the loop below handles nothing and the wait
    // starts again.
    const int count = epoll_wait(epoll_, events, 64, -1);
    if (count < 0 && errno != EINTR) return;  // no epoll set: gRPC's connect attempts time out
    for (int i = 0; i < count; ++i) Dispatch(events[i].data.u64, events[i].events);
  }
}

void GuardLoop::Dispatch(std::uint64_t data, std::uint32_t events) {
  const std::uint64_t id = data >> 2;
  switch (static_cast<Kind>(data & 3)) {
    case kWake: return RunCommands();
    case kListener:
      if (const auto found = listeners_.find(id); found != listeners_.end()) Accept(found->second);
      return;
    case kClient:
    case kServer: {
      const auto found = connections_.find(id);
      if (found == connections_.end()) return;  // ended earlier in this round
      // One round can hold an event for each side of a connection. Settle may erase the connection
      // after the first, so every event looks it up afresh.
      GuardedConnection& connection = *found->second.connection;
      if ((data & 3) == kClient) {
        connection.OnClientEvents(events);
      } else {
        connection.OnServerEvents(events);
      }
      return Settle(id, found->second);
    }
  }
}

void GuardLoop::Accept(const Listener& listener) {
  for (;;) {
    const int client = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    if (!FromThisProcess(client)) {
      close(client);
      continue;
    }
    const std::uint64_t id = next_id_++;
    // The reference stays valid while other entries are added, as unordered_map does not move its
    // elements.
    Watched& watched = connections_[id];
    watched.connection = std::make_unique<GuardedConnection>(
        client, listener.server, listener.ceiling, [this](int fd) { Forget(fd); });
    if (listener.server.numeric()) {
      watched.connection->Resolved(Resolve(listener.server));
    } else {
      // The thread takes the id and a copy of the address, not the connection, which may end while
      // the name is still being resolved; Resolved then drops the answer.
      std::thread([this, id, server = listener.server] {
        std::vector<SocketAddress> addresses = Resolve(server);
        Post([this, id, addresses = std::move(addresses)]() mutable {
          Resolved(id, std::move(addresses));
        });
      }).detach();
    }
    Settle(id, watched);
  }
}

void GuardLoop::Resolved(std::uint64_t id,
                         std::vector<SocketAddress> addresses) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  found->second.connection->Resolved(std::move(addresses));
  Settle(id, found->second);
}

void GuardLoop::Settle(std::uint64_t id, Watched& watched) {
  GuardedConnection& connection = *watched.connection;
  if (connection.finished()) {
    // This destroys `watched` and `connection` as well, so nothing may touch them afterwards.
    connections_.erase(id);  // it takes its descriptors out of the epoll set as it closes them
    return;
  }
  Watch(connection.client_fd(), Tag(id, kClient), watched.client_events,
        connection.ClientInterest());
  if (watched.server_generation != connection.server_generation()) {
    // A new socket: the one of a failed address left the epoll set as it was closed.
    watched.server_generation = connection.server_generation();
    // The new socket may even have the old one's number. Zero makes Watch add it; a modify would
    // fail on a descriptor the set does not hold.
    watched.server_events = 0;
  }
  if (connection.server_fd() >= 0) {
    Watch(connection.server_fd(), Tag(id, kServer), watched.server_events,
          connection.ServerInterest());
  }
}

void GuardLoop::Watch(int fd, std::uint64_t data, std::uint32_t& registered,
                      std::uint32_t wanted) {
  if (registered == wanted) return;
  epoll_event event{wanted, {.u64 = data}};
  if (wanted == 0) {
    // Epoll reports EPOLLHUP and EPOLLERR even for an empty event mask, so a side that waits for
    // nothing is taken out; otherwise a hung-up socket would wake the loop without end.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, &event);
  } else {
    epoll_ctl(epoll_, registered == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
  }
  registered = wanted;
}

void GuardLoop::Forget(int fd) { epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr); }

}  // namespace veln::rpc::transport::grpc::reply_guard
