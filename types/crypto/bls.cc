/*
 * Admits BLS12-381 public keys (points in G2) and signatures (points in G1) from compressed bytes,
 * and renders them and the raw authority key bytes as text. The decoded point serves only for the
 * checks and is then dropped; the compressed bytes are what is kept.
 */
#include "types/crypto/bls.h"

#include <blst.h>

#include <algorithm>

#include "common/encoding/base64.h"
#include "common/encoding/hex.h"

namespace veln::types {

Result<BlsPublicKey, CryptoError> BlsPublicKey::from_bytes(std::span<const std::uint8_t> bytes) {
  // Checked first because blst reads a fixed number of bytes from the bare pointer.
  if (bytes.size() != kLength) return Err(CryptoError::InvalidInput());
  blst_p2_affine point;
  // The point is usable only after a successful uncompress, which proves it is on the curve but
  // not in the G2 subgroup. Infinity has a valid encoding, so it needs its own test.
  if (blst_p2_uncompress(&point, bytes.data()) != BLST_SUCCESS ||
      blst_p2_affine_is_inf(&point) || !blst_p2_affine_in_g2(&point)) {
    return Err(CryptoError::InvalidInput());
  }
  Bytes canonical{};
  std::copy(bytes.begin(), bytes.end(), canonical.begin());
  return BlsPublicKey(canonical);
}

void BlsPublicKey::WriteForm(form::ValueSink& sink) const { sink.Str(Base64Encode(bytes_)); }
void BlsPublicKey::WriteDebug(debug::Writer& out) const { out.Raw(Base64Encode(bytes_)); }

Result<BlsSignature, CryptoError> BlsSignature::from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kLength) return Err(CryptoError::InvalidInput());
  blst_p1_affine point;
  if (blst_p1_uncompress(&point, bytes.data()) != BLST_SUCCESS ||
      blst_p1_affine_is_inf(&point) || !blst_p1_affine_in_g1(&point)) {
    return Err(CryptoError::InvalidInput());
  }
  Bytes canonical{};
  std::copy(bytes.begin(), bytes.end(), canonical.begin());
  return BlsSignature(canonical);
}

void BlsSignature::WriteForm(form::ValueSink& sink) const { sink.Str(Base64Encode(bytes_)); }
void BlsSignature::WriteDebug(debug::Writer& out) const { out.Raw(Base64Encode(bytes_)); }

void AuthorityPublicKeyBytes::WriteForm(form::ValueSink& sink) const {
  sink.Str(Base64Encode(bytes_));
}
void AuthorityPublicKeyBytes::WriteDebug(debug::Writer& out) const {
  // Hex here, while WriteForm gives Base64 of the same bytes.
  out.Raw("k#").Raw(HexEncode(bytes_));
}

}  // namespace veln::types
