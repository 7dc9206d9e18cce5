#include "rpc/transport/grpc/reply_guard/node_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

constexpr unsigned char kHttp2Protocol[] = {2, 'h', '2'};

std::string SystemError(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

std::string TlsError(std::string_view what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  char text[256] = {};
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + (code != 0 ? std::string(": ") + text : std::string());
}

bool IsIpAddress(const std::string& host) {
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// Waits until `fd` has one of `events`; false when `watched_fd` hung up first.
Result<void, std::string> AwaitSocket(int fd, short events, int watched_fd) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {watched_fd, POLLRDHUP, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Err(SystemError("poll"));
    }
    if (fds[1].revents != 0) return Err(std::string("the channel stopped waiting"));
    if (fds[0].revents != 0) return {};
  }
}

Result<int, std::string> ConnectTo(const addrinfo& address, int watched_fd) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
  if (fd < 0) return Err(SystemError("socket"));
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
    const std::string error = SystemError("connect");
    close(fd);
    return Err(error);
  }
  Result<void, std::string> writable = AwaitSocket(fd, POLLOUT, watched_fd);
  int failure = 0;
  socklen_t length = sizeof failure;
  if (writable.ok() && getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0) {
    return fd;
  }
  close(fd);
  if (!writable.ok()) return Err(writable.error());
  errno = failure;
  return Err(SystemError("connect"));
}

// Tries the host's addresses in the order the resolver gives them.
Result<int, std::string> ConnectTcp(const ServerAddress& address, int watched_fd) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (const int status = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); status != 0) {
    return Err("cannot resolve " + address.host + ": " + gai_strerror(status));
  }
  std::string last_error = "no address for " + address.host;
  for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
    Result<int, std::string> fd = ConnectTo(*candidate, watched_fd);
    if (fd.ok()) {
      freeaddrinfo(found);
      return fd;
    }
    last_error = fd.error();
    if (last_error == "the channel stopped waiting") break;
  }
  freeaddrinfo(found);
  return Err(last_error);
}

Result<ssl_st*, std::string> StartTls(const ServerAddress& address, int fd) {
  SSL* tls = SSL_new(address.tls->get());
  if (tls == nullptr) return Err(TlsError("TLS session"));
  const bool ip = IsIpAddress(address.host);
  const bool named = ip ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls), address.host.c_str()) == 1
                        : SSL_set_tlsext_host_name(tls, address.host.c_str()) == 1 &&
                              SSL_set1_host(tls, address.host.c_str()) == 1;
  if (!named || SSL_set_fd(tls, fd) != 1 ||
      SSL_set_alpn_protos(tls, kHttp2Protocol, sizeof kHttp2Protocol) != 0) {
    SSL_free(tls);
    return Err(TlsError("TLS session"));
  }
  SSL_set_connect_state(tls);
  return tls;
}

Result<void, std::string> Handshake(ssl_st* tls, int fd, int watched_fd) {
  for (;;) {
    const int result = SSL_do_handshake(tls);
    if (result == 1) break;
    const int error = SSL_get_error(tls, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      return Err(TlsError("TLS handshake"));
    }
    Result<void, std::string> ready =
        AwaitSocket(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, watched_fd);
    if (!ready.ok()) return ready;
  }
  const unsigned char* protocol = nullptr;
  unsigned int length = 0;
  SSL_get0_alpn_selected(tls, &protocol, &length);
  if (length != 2 || std::memcmp(protocol, "h2", 2) != 0) {
    return Err(std::string("the server did not agree to HTTP/2"));
  }
  return {};
}

}  // namespace

Result<std::shared_ptr<const TlsContext>, std::string> TlsContext::Trusting(std::string_view pem_roots) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) return Err(TlsError("TLS context"));
  std::shared_ptr<const TlsContext> owner(new TlsContext(context));
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  BIO* in = BIO_new_mem_buf(pem_roots.data(), static_cast<int>(pem_roots.size()));
  int roots = 0;
  while (X509* root = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
    roots += X509_STORE_add_cert(store, root) == 1;
    X509_free(root);
  }
  BIO_free(in);
  ERR_clear_error();  // the end of the bundle reads as an error
  if (roots == 0) return Err(std::string("no root certificate to trust"));
  return owner;
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

Result<std::unique_ptr<NodeSocket>, std::string> NodeSocket::Connect(const ServerAddress& address,
                                                                     int watched_fd) {
  VELN_TRY(const int fd, ConnectTcp(address, watched_fd));
  if (!address.tls) return std::unique_ptr<NodeSocket>(new NodeSocket(fd, nullptr));
  Result<ssl_st*, std::string> tls = StartTls(address, fd);
  if (!tls.ok()) {
    close(fd);
    return Err(tls.error());
  }
  auto socket = std::unique_ptr<NodeSocket>(new NodeSocket(fd, *tls));
  VELN_CHECK(Handshake(*tls, fd, watched_fd));
  return socket;
}

NodeSocket::~NodeSocket() {
  if (tls_ != nullptr) {
    SSL_shutdown(tls_);  // one try at the close alert; the socket is non-blocking
    SSL_free(tls_);
  }
  close(fd_);
}

IoOutcome NodeSocket::Read(std::span<std::uint8_t> into) {
  if (tls_ != nullptr) {
    size_t read = 0;
    const int result = SSL_read_ex(tls_, into.data(), into.size(), &read);
    if (result == 1) return {IoOutcome::State::kMoved, read};
    return TlsOutcome(result, read_blocked_on_write_);
  }
  const ssize_t read = recv(fd_, into.data(), into.size(), 0);
  if (read > 0) return {IoOutcome::State::kMoved, static_cast<std::size_t>(read)};
  if (read < 0 && (errno == EAGAIN || errno == EINTR)) return {IoOutcome::State::kBlocked};
  return {IoOutcome::State::kClosed};
}

IoOutcome NodeSocket::Write(std::span<const std::uint8_t> bytes) {
  if (tls_ != nullptr) {
    size_t written = 0;
    const int result = SSL_write_ex(tls_, bytes.data(), bytes.size(), &written);
    if (result == 1) return {IoOutcome::State::kMoved, written};
    return TlsOutcome(result, write_blocked_on_write_);
  }
  const ssize_t written = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (written >= 0) return {IoOutcome::State::kMoved, static_cast<std::size_t>(written)};
  if (errno == EAGAIN || errno == EINTR) return {IoOutcome::State::kBlocked};
  return {IoOutcome::State::kClosed};
}

IoOutcome NodeSocket::TlsOutcome(int result, bool& blocked_on_write) {
  const int error = SSL_get_error(tls_, result);
  ERR_clear_error();
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
    blocked_on_write = error == SSL_ERROR_WANT_WRITE;
    return {IoOutcome::State::kBlocked};
  }
  return {IoOutcome::State::kClosed};
}

bool NodeSocket::HasBuffered() const { return tls_ != nullptr && SSL_pending(tls_) > 0; }

short NodeSocket::Events(bool want_read, bool want_write) const {
  short events = 0;
  if (want_read) events |= read_blocked_on_write_ ? POLLOUT : POLLIN;
  if (want_write) events |= write_blocked_on_write_ ? POLLOUT : POLLIN;
  return events;
}

}  // namespace veln::rpc::transport::grpc::reply_guard
