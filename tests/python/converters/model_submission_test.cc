// What the model-market methods compute before sending: commitments over the right bytes (checked
// against libsodium's Blake2b over bytes written out here), normalised URLs, and the first failure
// of each method in its fixed order.
#include "python/converters/model_submission.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace veln::py {
namespace {

constexpr const char kCounting32[] = "1thX6LZfHDZZKUs92febYZhYRcXddmzfzF2NvTkPNE";  // 0, 1, ..., 31
constexpr const char kCounting31[] = "1CiMQsCUhqABwwLyCFeX2iPnBZX3s28dUUCBrirhs";   // 0, 1, ..., 30
constexpr const char kOnes33[] = "2K3n5t4wSaF5mj27Tw9vStXWLWyRjjiH5Cp3CFLpKVCr1c";
// Full text for a key outside the base58 alphabet. The label inside it is "decryption-key",
// whichever method parses the key.
const std::string kNotBase58 =
    "Invalid base58 for decryption-key: Invalid value was given to the function";
const std::string kPrefixMissing = "ObjectID hex literal must start with 0x";
// Written with all 64 digits because the tests compare it with to_string(), which prints the
// padded form.
const std::string kModelId = "0x" + std::string(63, '0') + "7";
const std::string kTargetId = "0x" + std::string(63, '0') + "9";

using Bytes = std::vector<std::uint8_t>;

// Unkeyed Blake2b with a 32-byte digest: the null key and key length 0 select the unkeyed mode,
// and out.size() sets the digest length. Both are part of what the commitments must match, since
// Blake2b mixes the output length into the hash.
types::Bytes32 Blake2b(const Bytes& data) {
  types::Bytes32 out{};
  crypto_generichash(out.data(), out.size(), data.data(), data.size(), nullptr, 0);
  return out;
}

Bytes Counting(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// Contains a zero byte and 0xff, so code that treated the weights as text would stop early or
// change them. The size is 9.
const Bytes kWeights = {'w', 'e', 'i', 'g', 'h', 't', 's', 0, 0xff};

// Returns a reference into the manifest, so the manifest must outlive its use. The tests pass
// manifests held by named results.
const types::MetadataV1& MetadataOf(const types::Manifest& manifest) {
  return std::get<0>(manifest.v1().metadata.value).value;
}

TEST(CommitModelValues, CommitsToTheWeightsTheEmbeddingBytesAndTheKey) {
  auto values = commit_model_values("HTTPS://Weights.EXAMPLE", kWeights, kCounting32, {1.0f, 0.5f});
  ASSERT_TRUE(values.ok()) << values.error().message();
  EXPECT_EQ(values->manifest.v1().url.href(), "https://weights.example/");
  // The same digest is expected twice: here as the manifest's checksum and below as the weights
  // commitment.
  EXPECT_EQ(MetadataOf(values->manifest).checksum.bytes(), Blake2b(kWeights));
  EXPECT_EQ(MetadataOf(values->manifest).size, kWeights.size());
  EXPECT_EQ(values->weights_commitment.bytes(), Blake2b(kWeights));
  // dtype f32, 8 value bytes (1.0 and 0.5 little-endian), shape [2] as a list of one u64.
  const Bytes embedding_bcs = {0x00, 0x08, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x3f,
                               0x01, 0x02, 0,    0,    0,    0,    0,    0,    0};
  // The hash covers the tensor's BCS form and not the bare floats: 1 byte of dtype, 1 of length, 8
  // of values, 1 for the number of dimensions and 8 for the dimension, 19 in all. Changing the
  // tensor's encoding would change this commitment.
  EXPECT_EQ(values->embedding_commitment.bytes(), Blake2b(embedding_bcs));
  // The key is hashed as its 32 decoded bytes, not as the base58 text that was passed in.
  EXPECT_EQ(values->decryption_key_commitment.bytes(), Blake2b(Counting(32)));
}

TEST(CommitModelValues, EqualWeightsGiveEqualChecksumsAndSizes) {
  // The URL and the embedding differ between the two calls while the weights are equal. The
  // metadata and the weights commitment must therefore depend on the weights alone.
  auto a = commit_model_values("https://a.example/x", kWeights, kCounting32, {1.0f});
  auto b = commit_model_values("https://b.example/y", kWeights, kCounting32, {2.0f});
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->weights_commitment, b->weights_commitment);
  EXPECT_EQ(MetadataOf(a->manifest), MetadataOf(b->manifest));
  // Empty weights are accepted, with size 0 and the digest of no input, whereas an empty embedding
  // is an error.
  auto empty = commit_model_values("https://a.example/x", {}, kCounting32, {1.0f});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(MetadataOf(empty->manifest).size, 0u);
  EXPECT_EQ(empty->weights_commitment.bytes(), Blake2b({}));
}

TEST(CommitModelValues, FirstFailureInOrder) {
  struct Case {
    const char* url;
    const char* key;
    std::vector<float> embedding;
    std::string message;
  };
  // The order is URL, embedding, key. In the first row all three are bad and the URL is reported;
  // in the third the embedding and the key are bad and the embedding is reported. convert_reveal
  // below has the other order, key before embedding.
  const Case cases[] = {
      {"weights.bin", "0", {}, "Invalid URL: relative URL without a base"},
      {"https://", kCounting32, {1.0f}, "Invalid URL: empty host"},
      {"https://w.example", "0", {}, "Embedding cannot be empty"},
      {"https://w.example", "0", {1.0f}, kNotBase58},
      {"https://w.example", kCounting31, {1.0f}, "decryption-key must be exactly 32 bytes"},
      {"https://w.example", kOnes33, {1.0f}, "decryption-key must be exactly 32 bytes"},
  };
  for (const Case& c : cases) {
    auto values = commit_model_values(c.url, kWeights, c.key, c.embedding);
    ASSERT_FALSE(values.ok()) << c.message;
    EXPECT_EQ(values.error().message(), c.message);
  }
}

TEST(ConvertCommitModel, StakeByTheAmountRuleAndTheRateUnscaled) {
  struct Case {
    std::optional<double> stake;
    std::optional<std::uint64_t> shannons;
  };
  // An absent stake stays absent. A present one becomes shannons, so 5.0 gives 5.0 * 1e9 =
  // 5000000000, and a negative one becomes a present 0, which is not the same as no stake.
  for (const Case& c :
       {Case{std::nullopt, std::nullopt}, Case{5.0, 5000000000ULL}, Case{-1.0, 0}, Case{0.0, 0}}) {
    auto payload =
        convert_commit_model("https://w.example", kWeights, kCounting32, {1.0f}, 250, c.stake);
    ASSERT_TRUE(payload.ok());
    EXPECT_EQ(payload->stake_amount, c.shannons);
    // The rate reaches the payload as the integer it was given, with no factor like the one
    // applied to the stake.
    EXPECT_EQ(payload->commission_rate, 250u);
  }
}

TEST(ConvertCommitModelUpdate, ModelIdFirst) {
  // Every argument but the weights is bad here, and the id's error must win. The next call repairs
  // the id, the key and the embedding, which leaves the URL to fail.
  auto bad = convert_commit_model_update("7", "no url", kWeights, "0", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), kPrefixMissing);
  auto url = convert_commit_model_update(kModelId, "no url", kWeights, kCounting32, {1.0f});
  ASSERT_FALSE(url.ok());
  EXPECT_EQ(url.error().message(), "Invalid URL: relative URL without a base");
  auto good = convert_commit_model_update(kModelId, "http://M.example:80/w", kWeights, kCounting32,
                                          {1.0f, 0.5f});
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good->model_id.to_string(), kModelId);
  // Running the shared conversion directly on the same arguments checks that the update carries
  // the same commitment and only adds the model id.
  auto plain = commit_model_values("http://M.example:80/w", kWeights, kCounting32, {1.0f, 0.5f});
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(good->commitment.manifest, plain->manifest);
  EXPECT_EQ(good->commitment.manifest.v1().url.href(), "http://m.example/w");
  EXPECT_EQ(good->commitment.embedding_commitment, plain->embedding_commitment);
}

TEST(ConvertReveal, IdKeyThenEmbedding) {
  auto payload = convert_reveal(kModelId, kCounting32, {1.0f, 0.5f});
  ASSERT_TRUE(payload.ok());
  EXPECT_EQ(payload->model_id.to_string(), kModelId);
  const Bytes key(payload->decryption_key.bytes().begin(), payload->decryption_key.bytes().end());
  EXPECT_EQ(key, Counting(32));
  EXPECT_EQ(payload->embedding.shape(), std::vector<std::uint64_t>{2});

  struct Case {
    std::string id;
    const char* key;
    std::vector<float> embedding;
    std::string message;
  };
  // Each row repairs one more argument. The two bad keys come with an empty embedding and still
  // give the key's error, so the key is parsed before the embedding is looked at.
  const Case cases[] = {
      {"zz", "0", {}, kPrefixMissing},
      {kModelId, kOnes33, {}, "decryption-key must be exactly 32 bytes"},
      {kModelId, "l", {}, kNotBase58},
      {kModelId, kCounting32, {}, "Embedding cannot be empty"},
  };
  for (const Case& c : cases) {
    auto failed = convert_reveal(c.id, c.key, c.embedding);
    ASSERT_FALSE(failed.ok()) << c.message;
    EXPECT_EQ(failed.error().message(), c.message);
  }
}

TEST(ConvertSubmitData, ManifestOfTheDataAndTheTensors) {
  const Bytes data = {1, 2, 3, 4, 5};
  // The arguments do not follow the payload's order: target id, data, URL, model id, embedding,
  // distance and last the losses. The two ids are both strings, so swapping them would compile;
  // their different last digits, 9 and 7, catch it.
  auto payload = convert_submit_data(kTargetId, data, "HTTP://Data.Example", kModelId,
                                     {0.25f, -1.0f}, 0.25f, {});
  ASSERT_TRUE(payload.ok()) << payload.error().message();
  EXPECT_EQ(payload->target_id.to_string(), kTargetId);
  EXPECT_EQ(payload->model_id.to_string(), kModelId);
  const types::Manifest& manifest = payload->data_manifest.manifest;
  EXPECT_EQ(manifest.v1().url.href(), "http://data.example/");
  EXPECT_EQ(MetadataOf(manifest).checksum.bytes(), Blake2b(data));
  EXPECT_EQ(MetadataOf(manifest).size, 5u);
  EXPECT_EQ(payload->embedding.to_vec(), (std::vector<float>{0.25f, -1.0f}));
  // No losses is allowed and gives a one-dimensional tensor of shape [0], unlike the embedding,
  // which may not be empty.
  EXPECT_EQ(payload->loss_score.shape(), std::vector<std::uint64_t>{0});
  EXPECT_TRUE(payload->loss_score.to_vec().empty());
  EXPECT_EQ(payload->distance_score, 0.25f);

  // One embedding value with three losses: the two lists need not have the same length.
  auto losses = convert_submit_data(kTargetId, data, "http://d.example", kModelId, {1.0f}, 3.0f,
                                    {0.5f, 0.75f, 1.0f});
  ASSERT_TRUE(losses.ok());
  EXPECT_EQ(losses->loss_score.shape(), std::vector<std::uint64_t>{3});
}

TEST(ConvertSubmitData, FirstFailureInOrder) {
  struct Case {
    std::string target;
    std::string model;
    const char* url;
    std::vector<float> embedding;
    std::string message;
  };
  // Must stay alive as long as the table, which keeps only the c_str() pointer.
  const std::string good_url = "https://d.example/blob";
  // Both ids fail with the same text, so it is the second row, with a good target, that shows the
  // model id being parsed before the URL. Both port and scheme errors come before the empty
  // embedding.
  const Case cases[] = {
      {"bad", "bad too", "no url", {}, kPrefixMissing},
      {kTargetId, "12", "no url", {}, kPrefixMissing},
      {kTargetId, kModelId, "no url", {}, "Invalid URL: relative URL without a base"},
      {kTargetId, kModelId, "http://host:99999/", {}, "Invalid URL: invalid port number"},
      {kTargetId, kModelId, good_url.c_str(), {}, "Embedding cannot be empty"},
  };
  for (const Case& c : cases) {
    auto failed = convert_submit_data(c.target, Bytes{9}, c.url, c.model, c.embedding, 0.0f, {});
    ASSERT_FALSE(failed.ok()) << c.message;
    EXPECT_EQ(failed.error().message(), c.message);
  }
}

}  // namespace
}  // namespace veln::py
