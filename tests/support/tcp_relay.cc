/*
 * Relays TCP connections with coroutines on one io_context, run by a single thread. An accept loop
 * starts one coroutine per client, which connects to the current backend and then leaves two pumps
 * running, one for each direction. Callers on other threads touch the open connections only by
 * posting work to that io_context, so the list of pairs needs no lock, while the backend port is
 * an atomic.
 */
#include "tests/support/tcp_relay.h"

#include <array>
#include <atomic>
#include <future>
#include <list>
#include <thread>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace veln::tests {

namespace asio = boost::asio;
using asio::ip::tcp;

class TcpRelay::State {
 public:
  // Port 0 lets the system choose a free port; the acceptor is bound and listening from here on,
  // so port() works before Run.
  State() : acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {}

  void Run() {
    // Spawned before the thread starts, so that io_.run() finds work and does not return at once.
    asio::co_spawn(io_, Accept(), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }

  void Stop() {
    asio::post(io_, [this] {
      boost::system::error_code error;
      acceptor_.close(error);
      CloseAll();
      io_.stop();
    });
    thread_.join();
  }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  void SetBackend(std::uint16_t backend) { backend_ = backend; }

  // Returns after the relay's thread has closed the sockets, which is why the lambda may hold a
  // reference to the local promise. Called on the relay's own thread, it would wait for itself.
  void DropConnections() {
    std::promise<void> done;
    asio::post(io_, [this, &done] {
      CloseAll();
      done.set_value();
    });
    done.get_future().wait();
  }

 private:
  struct Pair {
    explicit Pair(asio::io_context& io) : client(io), server(io) {}
    tcp::socket client;
    tcp::socket server;
  };

  asio::awaitable<void> Accept() {
    for (;;) {
      auto pair = std::make_shared<Pair>(io_);
      boost::system::error_code error;
      co_await acceptor_.async_accept(pair->client,
                                      asio::redirect_error(asio::use_awaitable, error));
      // Closing the acceptor in Stop fails the pending accept, which ends the loop here.
      if (error) co_return;
      asio::co_spawn(io_, Relay(std::move(pair)), asio::detached);
    }
  }

  asio::awaitable<void> Relay(std::shared_ptr<Pair> pair) {
    boost::system::error_code error;
    // Read once, so the test for 0 and the connect use the same port even if SetBackend runs in
    // between.
    const std::uint16_t backend = backend_;
    if (backend != 0) {
      co_await pair->server.async_connect({asio::ip::address_v4::loopback(), backend},
                                          asio::redirect_error(asio::use_awaitable, error));
    }
    if (backend == 0 || error) {
      pair->client.set_option(asio::socket_base::linger(true, 0), error);  // reset, not FIN
      pair->client.close(error);
      co_return;
    }
    pairs_.push_back(pair);
    asio::co_spawn(io_, Pump(pair, pair->client, pair->server), asio::detached);
    asio::co_spawn(io_, Pump(pair, pair->server, pair->client), asio::detached);
  }

  // Copies one direction until end of file or an error, then closes both sockets, which ends the
  // opposite pump as well. The references point into *pair, so the pair parameter must stay to
  // keep the sockets alive.
  static asio::awaitable<void> Pump(std::shared_ptr<Pair> pair, tcp::socket& from,
                                    tcp::socket& to) {
    std::array<char, 16384> buffer;
    boost::system::error_code error;
    for (;;) {
      const std::size_t n = co_await from.async_read_some(
          asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
      if (error) break;
      co_await asio::async_write(to, asio::buffer(buffer.data(), n),
                                 asio::redirect_error(asio::use_awaitable, error));
      if (error) break;
    }
    pair->client.close(error);
    pair->server.close(error);
  }

  // Pairs whose pumps have already ended are still listed; closing a closed socket again does
  // nothing.
  void CloseAll() {
    boost::system::error_code error;
    for (const std::shared_ptr<Pair>& pair : pairs_) {
      pair->client.close(error);
      pair->server.close(error);
    }
    pairs_.clear();
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::atomic<std::uint16_t> backend_ = 0;
  std::list<std::shared_ptr<Pair>> pairs_;  // used on the relay's thread only
  std::thread thread_;
};

TcpRelay::TcpRelay() : state_(std::make_shared<State>()) { state_->Run(); }

TcpRelay::~TcpRelay() { state_->Stop(); }

std::uint16_t TcpRelay::port() const { return state_->port(); }

std::string TcpRelay::url() const { return "http://127.0.0.1:" + std::to_string(port()); }

void TcpRelay::SetBackend(std::uint16_t backend) { state_->SetBackend(backend); }

void TcpRelay::DropConnections() { state_->DropConnections(); }

}  // namespace veln::tests
