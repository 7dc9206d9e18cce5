/*
 * Encrypts and decrypts by the same path: EncryptWeights and DecryptWeights go through Transform,
 * which allocates the output, then a part count is chosen and the input is split at block
 * boundaries. Each part makes its own OpenSSL context with the counter set to its first block, so
 * the threads share no cipher state and write separate byte ranges.
 */
#include "sdk/crypto_utils/weights_cipher.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <memory>

#include "keys/internal_failure.h"
#include "keys/sodium_ready.h"
#include "sdk/crypto_utils/huge_pages.h"
#include "sdk/crypto_utils/parallel_parts.h"

namespace veln::sdk::crypto_utils {
namespace {

constexpr std::size_t kBlockBytes = 16;
// Below this a part costs more in thread start-up than it saves; the cap bounds the threads of
// one call on large machines, where memory bandwidth is the limit long before.
constexpr std::size_t kMinPartBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxParts = 16;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The counter block of keystream block `index`: the zero initial block plus `index`.
std::array<std::uint8_t, kBlockBytes> CounterBlock(std::uint64_t index) {
  std::array<std::uint8_t, kBlockBytes> block{};
  // Big-endian, low byte last: index 258 sets byte 15 to 2 and byte 14 to 1. The first eight bytes
  // stay zero, as a 64-bit index cannot reach them.
  for (std::size_t i = 0; i < 8; ++i) {
    block[kBlockBytes - 1 - i] = static_cast<std::uint8_t>(index >> (8 * i));
  }
  return block;
}

// XORs bytes [first_block * 16, first_block * 16 + input.size()) of the stream, in pieces that
// fit OpenSSL's int lengths.
void ApplyFromBlock(std::span<const std::uint8_t> input, std::uint8_t* output, WeightsKey key,
                    std::uint64_t first_block) {
  const std::array<std::uint8_t, kBlockBytes> counter = CounterBlock(first_block);
  const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr, key.data(),
                                     counter.data()) != 1) {
    keys::InternalFailure("AES-256-CTR set-up failed");
  }
  // 1 GiB fits an int. The context carries its counter from one update to the next, so later
  // pieces need no new set-up.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  for (std::size_t offset = 0; offset < input.size(); offset += kPiece) {
    const int length = static_cast<int>(std::min(kPiece, input.size() - offset));
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), output + offset, &written, input.data() + offset,
                          length) != 1 ||
        written != length) {
      keys::InternalFailure("AES-256-CTR failed");
    }
  }
}

std::vector<std::uint8_t> Transform(std::span<const std::uint8_t> input, WeightsKey key) {
  std::vector<std::uint8_t> output(input.size());
  ApplyWeightsKeystream(input, output, key);
  return output;
}

}  // namespace

SecureBytes NewWeightsKey() {
  keys::EnsureSodium();
  SecureBytes key(kWeightsKeyBytes);
  randombytes_buf(key.data(), key.size());
  return key;
}

void ApplyWeightsKeystream(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                           WeightsKey key) {
  if (output.data() != input.data()) AdviseHugePages(output);
  std::size_t parts = 1;
  // 5 MiB on 8 usable CPUs gives min(8, 16, 5) = 5 parts; one byte less than 2 MiB stays whole on
  // the calling thread.
  if (input.size() >= 2 * kMinPartBytes) {
    parts = std::min({UsableCpus(), kMaxParts, input.size() / kMinPartBytes});
  }
  ApplyWeightsKeystreamInParts(input, output, key, parts);
}

void ApplyWeightsKeystreamInParts(std::span<const std::uint8_t> input,
                                  std::span<std::uint8_t> output, WeightsKey key,
                                  std::size_t parts) {
  if (output.size() != input.size() || parts == 0) {
    keys::InternalFailure("keystream output size or part count is wrong");
  }
  // A short last block counts as a block, so 40 bytes make 3. Empty input makes 0, and the clamp
  // below then leaves one part with no bytes.
  const std::size_t blocks = (input.size() + kBlockBytes - 1) / kBlockBytes;
  parts = std::min(parts, std::max<std::size_t>(blocks, 1));
  RunParts(parts, [&](std::size_t part) {
    // The end of one part is the first block of the next, so nothing is skipped or done twice.
    // With 40 bytes in 2 parts, part 0 takes bytes 0 to 15 and part 1 the rest, its end cut from
    // 48 to 40.
    const std::size_t first = blocks * part / parts;
    const std::size_t end = blocks * (part + 1) / parts;
    const std::size_t begin_byte = first * kBlockBytes;
    const std::size_t end_byte = std::min(end * kBlockBytes, input.size());
    ApplyFromBlock(input.subspan(begin_byte, end_byte - begin_byte), output.data() + begin_byte,
                   key, first);
  });
}

EncryptedWeights EncryptWeights(std::span<const std::uint8_t> plaintext,
                                std::optional<WeightsKey> key) {
  // A given key is copied, so the result owns its key in both cases. The cipher reads this buffer
  // before it is moved out below.
  SecureBytes used = key ? SecureBytes(key->begin(), key->end()) : NewWeightsKey();
  std::vector<std::uint8_t> ciphertext =
      Transform(plaintext, WeightsKey(used.data(), kWeightsKeyBytes));
  return {std::move(ciphertext), std::move(used)};
}

std::vector<std::uint8_t> DecryptWeights(std::span<const std::uint8_t> ciphertext, WeightsKey key) {
  return Transform(ciphertext, key);
}

}  // namespace veln::sdk::crypto_utils
