/*
 * Carries one connection to the server over a non-blocking TCP socket, plain or under TLS. Resolve
 * turns the host into addresses, ConnectNext tries them in order, and FinishConnect and Handshake
 * move stage_ on; a step that has to wait leaves its epoll events in setup_events_ and goes on
 * through Advance. Read and Write are for a socket whose set-up has come to kReady. A failed TCP
 * connect moves on to the next address, while a TLS failure ends the set-up. OpenSSL's error queue
 * is shared by the connections of a thread, so it is cleared around TLS calls.
 */
#include "rpc/transport/grpc/reply_guard/node_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <utility>

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

// The wire form of a protocol list: each name follows a byte with its length, here 2.
constexpr unsigned char kHttp2Protocol[] = {2, 'h', '2'};

bool IsIpAddress(const std::string& host) {
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// A TLS session on `fd` for `server`, or nullptr.
SSL* StartTls(const ServerAddress& server, int fd) {
  SSL* tls = SSL_new(server.tls->get());
  if (tls == nullptr) return nullptr;
  const char* host = server.host.c_str();
  // Verifying the chain alone would accept a certificate issued to another host, so the expected
  // name or address is set before the handshake.
  const bool named = server.numeric()
                         ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls), host) == 1
                         : SSL_set_tlsext_host_name(tls, host) == 1 && SSL_set1_host(tls, host) == 1;
  // SSL_set_alpn_protos returns 0 on success, unlike the calls before it. SSL_set_fd does not pass
  // on ownership of the descriptor: SSL_free leaves it open and CloseSocket closes it.
  if (!named || SSL_set_fd(tls, fd) != 1 ||
      SSL_set_alpn_protos(tls, kHttp2Protocol, sizeof kHttp2Protocol) != 0) {
    SSL_free(tls);
    return nullptr;
  }
  SSL_set_connect_state(tls);
  return tls;
}

}  // namespace

std::shared_ptr<const TlsContext> TlsContext::Trusting(std::string_view pem_roots) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    ERR_clear_error();
    return nullptr;
  }
  // Owns the context from here on, so the return without roots below frees it too.
  std::shared_ptr<const TlsContext> owner(new TlsContext(context));
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // A write may take only part of the bytes, and a blocked write may be retried from another
  // buffer address, as long as the bytes are the same.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  BIO* in = BIO_new_mem_buf(pem_roots.data(), static_cast<int>(pem_roots.size()));
  int roots = 0;
  while (X509* root = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
    // The store takes its own reference, so the certificate is freed whether or not it was added.
    roots += X509_STORE_add_cert(store, root) == 1;
    X509_free(root);
  }
  BIO_free(in);
  ERR_clear_error();  // the end of the bundle reads as an error
  if (roots == 0) return nullptr;  // nothing to trust
  return owner;
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

bool ServerAddress::numeric() const { return IsIpAddress(host); }

std::vector<SocketAddress> Resolve(const ServerAddress& server) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo would list an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  if (server.numeric()) hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(server.port);
  if (getaddrinfo(server.host.c_str(), port.c_str(), &hints, &found) != 0) return {};
  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    SocketAddress address{};
    // Copied because freeaddrinfo releases the list; sockaddr_storage has room for either IP
    // family.
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  freeaddrinfo(found);
  return addresses;
}

NodeSocket::NodeSocket(std::vector<SocketAddress> addresses, ServerAddress server,
                       BeforeClose before_close)
    : addresses_(std::move(addresses)),
      server_(std::move(server)),
      before_close_(std::move(before_close)) {}

NodeSocket::Setup NodeSocket::Start() { return ConnectNext(); }

NodeSocket::~NodeSocket() { CloseSocket(); }

// Safe to repeat, since tls_ and fd_ are reset: ConnectNext calls it before each attempt and the
// destructor once more. The TLS session goes first because its close alert still needs the open
// descriptor, and OpenSSL forbids SSL_shutdown after a fatal error.
void NodeSocket::CloseSocket() {
  if (tls_ != nullptr) {
    if (stage_ == Stage::kReady && !broken_) {
      ERR_clear_error();
      SSL_shutdown(tls_);  // one try at the close alert
    }
    // OpenSSL keeps errors per thread, and the guard's thread serves every connection.
    ERR_clear_error();
    SSL_free(tls_);
    tls_ = nullptr;
  }
  if (fd_ >= 0) {
    before_close_(fd_);
    shutdown(fd_, SHUT_RDWR);  // the server sees the end even if a forked child holds a copy
    close(fd_);
  }
  fd_ = -1;
}

NodeSocket::Setup NodeSocket::Fail() {
  setup_events_ = 0;
  return Setup::kFailed;
}

NodeSocket::Setup NodeSocket::Advance() {
  switch (stage_) {
    case Stage::kConnecting: return FinishConnect();
    case Stage::kHandshaking: return Handshake();
    case Stage::kReady: return Setup::kReady;
  }
  return Setup::kFailed;
}

// Starts a connect to the next address; a failure at once moves on to the one after.
NodeSocket::Setup NodeSocket::ConnectNext() {
  while (next_address_ < addresses_.size()) {
    // The index moves before the attempt, so each address is tried once, across calls as well.
    const SocketAddress& address = addresses_[next_address_++];
    CloseSocket();
    fd_ = socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // If descriptor 9 is closed and the next socket is 9 again, the generation still goes from 1
    // to 2, which tells a late event for the old socket from one for the new.
    ++generation_;
    if (fd_ < 0) return Fail();
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A connect that succeeds at once also waits for EPOLLOUT, so both outcomes go through
    // FinishConnect.
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0 ||
        errno == EINPROGRESS) {
      setup_events_ = EPOLLOUT;
      return Setup::kPending;
    }
  }
  CloseSocket();
  return Fail();
}

NodeSocket::Setup NodeSocket::FinishConnect() {
  int failure = 0;
  socklen_t length = sizeof failure;
  // Writability only says that the connect has ended; SO_ERROR says whether it succeeded.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) {
    return ConnectNext();
  }
  if (!server_.tls) {
    stage_ = Stage::kReady;
    setup_events_ = 0;
    return Setup::kReady;
  }
  tls_ = StartTls(server_, fd_);
  if (tls_ == nullptr) {
    ERR_clear_error();
    return Fail();
  }
  stage_ = Stage::kHandshaking;
  return Handshake();
}

NodeSocket::Setup NodeSocket::Handshake() {
  ERR_clear_error();
  const int result = SSL_do_handshake(tls_);
  if (result != 1) {
    // SSL_get_error also looks at the thread's error queue, so a stale entry could turn a mere
    // wait into a failure.
    const int error = SSL_get_error(tls_, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      broken_ = true;
      ERR_clear_error();
      return Fail();
    }
    setup_events_ = error == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT;
    return Setup::kPending;
  }
  const unsigned char* protocol = nullptr;
  unsigned int length = 0;
  SSL_get0_alpn_selected(tls_, &protocol, &length);
  // With no protocol agreed, the length is 0 and the pointer null, so the length is tested first.
  if (length != 2 || std::memcmp(protocol, "h2", 2) != 0) {
    return Fail();  // the server did not agree to HTTP/2
  }
  stage_ = Stage::kReady;
  setup_events_ = 0;
  return Setup::kReady;
}

IoOutcome NodeSocket::Read(std::span<std::uint8_t> into) {
  if (tls_ != nullptr) {
    size_t read = 0;
    ERR_clear_error();
    const int result = SSL_read_ex(tls_, into.data(), into.size(), &read);
    if (result == 1) {
      read_blocked_on_write_ = false;
      return {IoOutcome::State::kMoved, read};
    }
    return TlsOutcome(result, read_blocked_on_write_);
  }
  // A result of 0 means the server has finished sending. It also comes back for an empty buffer,
  // so `into` must have room.
  const ssize_t read = recv(fd_, into.data(), into.size(), 0);
  if (read > 0) return {IoOutcome::State::kMoved, static_cast<std::size_t>(read)};
  if (read < 0 && (errno == EAGAIN || errno == EINTR)) return {IoOutcome::State::kBlocked};
  return {IoOutcome::State::kClosed};
}

IoOutcome NodeSocket::Write(std::span<const std::uint8_t> bytes) {
  if (tls_ != nullptr) {
    size_t written = 0;
    ERR_clear_error();
    const int result = SSL_write_ex(tls_, bytes.data(), bytes.size(), &written);
    if (result == 1) {
      write_blocked_on_write_ = true;  // what is left to write waits for room in the socket
      return {IoOutcome::State::kMoved, written};
    }
    return TlsOutcome(result, write_blocked_on_write_);
  }
  // MSG_NOSIGNAL makes a send on a broken connection return an error instead of raising SIGPIPE,
  // which by default ends the process.
  const ssize_t written = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (written >= 0) return {IoOutcome::State::kMoved, static_cast<std::size_t>(written)};
  if (errno == EAGAIN || errno == EINTR) return {IoOutcome::State::kBlocked};
  return {IoOutcome::State::kClosed};
}

// Sets the caller's own direction flag, read or write, which Events then turns into the epoll
// event to wait for.
IoOutcome NodeSocket::TlsOutcome(int result, bool& blocked_on_write) {
  const int error = SSL_get_error(tls_, result);
  ERR_clear_error();
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
    blocked_on_write = error == SSL_ERROR_WANT_WRITE;
    return {IoOutcome::State::kBlocked};
  }
  // A close alert from the server ends the session cleanly; anything else leaves it unusable.
  if (error != SSL_ERROR_ZERO_RETURN) broken_ = true;
  return {IoOutcome::State::kClosed};
}

// After a 4096-byte read from a record of 16384 bytes, 12288 wait inside OpenSSL while epoll may
// stay silent.
bool NodeSocket::HasBuffered() const { return tls_ != nullptr && SSL_pending(tls_) > 0; }

// On plain text the flags keep their initial values: reads wait for EPOLLIN, writes for EPOLLOUT.
// A TLS read that has to send first waits for EPOLLOUT instead.
std::uint32_t NodeSocket::Events(bool want_read, bool want_write) const {
  std::uint32_t events = 0;
  if (want_read) events |= read_blocked_on_write_ ? EPOLLOUT : EPOLLIN;
  if (want_write) events |= write_blocked_on_write_ ? EPOLLOUT : EPOLLIN;
  return events;
}

}  // namespace veln::rpc::transport::grpc::reply_guard
