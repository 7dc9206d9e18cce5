/*
 * Turns a seed into an Ed25519 key pair and its address. GenerateNewKey and KeyPairFromMnemonic
 * differ in where the phrase comes from, then both compute a seed from it and meet in
 * DeriveKeyPairFromPath. That function reports typed errors, which those two render as text with a
 * prefix naming the failed step.
 */
#include "sdk/keys/key_derive.h"

#include <sodium.h>

#include "sdk/keys/mnemonic.h"
#include "sdk/keys/slip10.h"
#include "sdk/keys/sodium_ready.h"

namespace veln::keys {

AccountAddress AddressOf(const Ed25519KeyPair& key_pair) {
  EnsureSodium();
  static constexpr std::uint8_t kEd25519Flag = 0x00;
  AccountAddress address;
  crypto_generichash_state state;
  // The address length is also the hash's output length. The flag byte goes in before the public
  // key, and changing that order or the flag would change every address.
  crypto_generichash_init(&state, nullptr, 0, address.size());
  crypto_generichash_update(&state, &kEd25519Flag, 1);
  crypto_generichash_update(&state, key_pair.public_key().data(), key_pair.public_key().size());
  crypto_generichash_final(&state, address.data(), address.size());
  return address;
}

Result<DerivedKey, KeyDeriveError> DeriveKeyPairFromPath(std::span<const std::uint8_t> seed,
                                                         const std::optional<DerivationPath>& path,
                                                         SignatureScheme scheme) {
  // The levels used below are the ones ValidatePath returns, also when no path was given. It runs
  // before the scheme check, so a bad path is reported first.
  VELN_TRY(const DerivationPath levels, ValidatePath(scheme, path));
  VELN_CHECK(CheckDerivableScheme(scheme));
  std::optional<ExtendedKey> derived = Slip10DeriveEd25519(seed, levels);
  if (!derived) return Err(SignatureKeyGenError("Invalid path"));
  auto key_pair = Ed25519KeyPair::FromSecret(derived->key.span());
  if (!key_pair) return Err(SignatureKeyGenError(std::move(key_pair).error()));
  // The address is computed while the pair is still whole; the next line moves the pair into the
  // result.
  const AccountAddress address = AddressOf(*key_pair);
  return DerivedKey{address, *std::move(key_pair)};
}

Result<GeneratedKey, std::string> GenerateNewKey(SignatureScheme scheme,
                                                 const std::optional<DerivationPath>& path,
                                                 std::optional<std::string_view> word_length) {
  const std::optional<PhraseLength> length = PhraseLengthFromText(word_length);
  // A bad word length ends the call before a phrase is generated.
  if (!length) return Err(std::string("Invalid word length"));
  SecureBytes phrase = GenerateMnemonic(*length);
  const SecureBytes seed = MnemonicToSeed(AsText(phrase), "");
  auto derived = DeriveKeyPairFromPath(seed.span(), path, scheme);
  if (!derived) return Err("Failed to generate keypair: " + derived.error().DebugText());
  return GeneratedKey{derived->address, std::move(derived->key_pair), scheme, std::move(phrase)};
}

Result<DerivedKey, std::string> KeyPairFromMnemonic(std::string_view phrase) {
  auto entropy = MnemonicToEntropy(phrase);
  if (!entropy) return Err("Invalid mnemonic: " + entropy.error().DebugText());
  // The normalised phrase is the list words of the entropy joined by single spaces.
  const SecureBytes normalized = MnemonicFromEntropy(entropy->span());
  // The seed is computed from the phrase's text, so it must be the normalised form: otherwise,
  // spacing that MnemonicToEntropy lets through would lead to a different key.
  const SecureBytes seed = MnemonicToSeed(AsText(normalized), "");
  auto derived = DeriveKeyPairFromPath(seed.span(), std::nullopt, SignatureScheme::kEd25519);
  if (!derived) return Err("Key derivation failed: " + derived.error().DebugText());
  return *std::move(derived);
}

}  // namespace veln::keys
