#include "sdk/crypto_utils/weights_cipher.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <memory>

#include "keys/internal_failure.h"
#include "keys/sodium_ready.h"

namespace veln::sdk::crypto_utils {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// XORs `data` in place with the keystream of `key`, in pieces that fit OpenSSL's int lengths.
void ApplyKeystream(std::span<std::uint8_t> data, WeightsKey key) {
  static constexpr std::array<std::uint8_t, 16> kInitialCounter{};
  const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr, key.data(),
                                     kInitialCounter.data()) != 1) {
    keys::InternalFailure("AES-256-CTR set-up failed");
  }
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  for (std::size_t offset = 0; offset < data.size(); offset += kPiece) {
    const int length = static_cast<int>(std::min(kPiece, data.size() - offset));
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), data.data() + offset, &written, data.data() + offset,
                          length) != 1 ||
        written != length) {
      keys::InternalFailure("AES-256-CTR failed");
    }
  }
}

std::vector<std::uint8_t> Transform(std::span<const std::uint8_t> input, WeightsKey key) {
  std::vector<std::uint8_t> output(input.begin(), input.end());
  ApplyKeystream(output, key);
  return output;
}

}  // namespace

EncryptedWeights EncryptWeights(std::span<const std::uint8_t> plaintext,
                                std::optional<WeightsKey> key) {
  SecureBytes used(kWeightsKeyBytes);
  if (key) {
    std::copy(key->begin(), key->end(), used.data());
  } else {
    keys::EnsureSodium();
    randombytes_buf(used.data(), used.size());
  }
  std::vector<std::uint8_t> ciphertext =
      Transform(plaintext, WeightsKey(used.data(), kWeightsKeyBytes));
  return {std::move(ciphertext), std::move(used)};
}

std::vector<std::uint8_t> DecryptWeights(std::span<const std::uint8_t> ciphertext, WeightsKey key) {
  return Transform(ciphertext, key);
}

}  // namespace veln::sdk::crypto_utils
