// Digest: 32 bytes whose text is Base58 (Bitcoin alphabet); in BCS a byte string of length 32.
// The named kinds (ObjectDigest, TransactionDigest, the commitments, ...) are newtypes around it
// with the same text, BCS bytes and Python form (Base58 text); only their debug forms and their
// container names differ.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "types/base/bytes32.h"
#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"
#include "types/record/fixed_string.h"

namespace veln::types {

// The failure of reading a digest from its text.
struct DigestParseError {
  std::string text;
  const std::string& message() const { return text; }
  friend bool operator==(const DigestParseError&, const DigestParseError&) = default;
};

class Digest {
 public:
  static constexpr std::size_t kLength = 32;

  Digest() = default;
  explicit Digest(const Bytes32& bytes) : bytes_(bytes) {}

  // Base58 text of exactly 32 bytes. A character outside the alphabet fails with "Invalid value was
  // given to the function"; any other length with "Invalid digest length. Expected 32 bytes" (a text
  // longer than 32 bytes can ever need is refused without decoding it).
  static Result<Digest, DigestParseError> from_str(std::string_view text);

  const Bytes32& bytes() const { return bytes_; }
  std::string to_base58() const;
  // Overwrites the bytes with zeros (for values that hold a secret).
  void Wipe();

  void BcsWrite(bcs::Writer& writer) const;
  static bcs::ReadResult<Digest> BcsRead(bcs::Reader& reader);
  void WriteForm(form::ValueSink& sink) const { sink.Str(to_base58()); }
  void WriteDebug(debug::Writer& out) const { out.Raw(to_base58()); }

  friend auto operator<=>(const Digest&, const Digest&) = default;

 private:
  Bytes32 bytes_{};
};

// How a named kind shows in debug text.
enum class DigestDebug {
  kTuple,      // Name(base58)
  kPrefixed,   // o#base58 (object digests)
};

template <record::FixedString Name, DigestDebug Style = DigestDebug::kTuple>
class NamedDigest {
 public:
  static constexpr std::string_view kName = Name.view();

  NamedDigest() = default;
  explicit NamedDigest(const Digest& digest) : digest_(digest) {}
  explicit NamedDigest(const Bytes32& bytes) : digest_(bytes) {}

  static Result<NamedDigest, DigestParseError> from_str(std::string_view text) {
    VELN_TRY(Digest digest, Digest::from_str(text));
    return NamedDigest(digest);
  }

  const Digest& digest() const { return digest_; }
  const Bytes32& bytes() const { return digest_.bytes(); }
  std::string to_base58() const { return digest_.to_base58(); }
  void Wipe() { digest_.Wipe(); }

  void BcsWrite(bcs::Writer& writer) const {
    if (!writer.Enter(kName)) return;
    digest_.BcsWrite(writer);
    writer.Leave();
  }
  static bcs::ReadResult<NamedDigest> BcsRead(bcs::Reader& reader) {
    VELN_CHECK(reader.Enter(kName));
    VELN_TRY(Digest digest, Digest::BcsRead(reader));
    reader.Leave();
    return NamedDigest(digest);
  }
  void WriteForm(form::ValueSink& sink) const { digest_.WriteForm(sink); }
  void WriteDebug(debug::Writer& out) const {
    if constexpr (Style == DigestDebug::kPrefixed) {
      out.Raw("o#").Raw(to_base58());
    } else {
      out.Raw(kName).Raw("(").Raw(to_base58()).Raw(")");
    }
  }

  friend auto operator<=>(const NamedDigest&, const NamedDigest&) = default;

 private:
  Digest digest_;
};

using ObjectDigest = NamedDigest<"ObjectDigest", DigestDebug::kPrefixed>;
using TransactionDigest = NamedDigest<"TransactionDigest">;
using TransactionEffectsDigest = NamedDigest<"TransactionEffectsDigest">;
using CheckpointDigest = NamedDigest<"CheckpointDigest">;
using CheckpointContentsDigest = NamedDigest<"CheckpointContentsDigest">;
using EmbeddingCommitment = NamedDigest<"EmbeddingCommitment">;
using ModelWeightsCommitment = NamedDigest<"ModelWeightsCommitment">;
using DecryptionKeyCommitment = NamedDigest<"DecryptionKeyCommitment">;
using ConsensusCommitDigest = NamedDigest<"ConsensusCommitDigest">;
using AdditionalConsensusStateDigest = NamedDigest<"AdditionalConsensusStateDigest">;

}  // namespace veln::types
