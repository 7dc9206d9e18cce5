/*
 * Turns a seed into an address and key pair, with the two phrase routes built on that one step.
 * Both routes end up with a phrase in list form, stretch it to a seed and call
 * DeriveKeyPairFromPath, so a phrase generated along the default path gives the same key when it
 * is read back. The derivation error becomes debug text inside the message of either route.
 */
#include "keys/key_derive.h"

#include "keys/mnemonic.h"
#include "keys/slip10.h"

namespace veln::keys {

Result<DerivedKey, KeyDeriveError> DeriveKeyPairFromPath(std::span<const std::uint8_t> seed,
                                                         const std::optional<DerivationPath>& path,
                                                         SignatureScheme scheme) {
  VELN_TRY(const DerivationPath levels, ValidatePath(scheme, path));
  VELN_CHECK(CheckDerivableScheme(scheme));
  std::optional<ExtendedKey> derived = Slip10DeriveEd25519(seed, levels);
  if (!derived) return Err(SignatureKeyGenError("Invalid path"));
  auto key_pair = types::VelnKeyPair::from_secret(derived->key);
  if (!key_pair) return Err(SignatureKeyGenError(key_pair.error().message()));
  // Taken before the key pair is moved into the result, because the public key is read from it.
  const auto address = types::VelnAddress::from_ed25519_public_key(key_pair->public_key().bytes());
  return DerivedKey{address, *std::move(key_pair)};
}

Result<GeneratedKey, KeyCreationError> GenerateNewKey(SignatureScheme scheme,
                                                      const std::optional<DerivationPath>& path,
                                                      std::optional<std::string_view> word_length) {
  // The length text is refused before any entropy is drawn; a bad scheme or path shows up only in
  // the derivation further down.
  const std::optional<PhraseLength> length = PhraseLengthFromText(word_length);
  if (!length) return Err(std::string("Invalid word length"));
  SecureBytes phrase = GenerateMnemonic(*length);
  const SecureBytes seed = MnemonicToSeed(AsText(phrase), "");
  auto derived = DeriveKeyPairFromPath(seed, path, scheme);
  if (!derived) return Err("Failed to generate keypair: " + derived.error().debug_string());
  return GeneratedKey{derived->address, std::move(derived->key_pair), scheme, std::move(phrase)};
}

Result<DerivedKey, KeyCreationError> KeyPairFromMnemonic(std::string_view phrase) {
  auto entropy = MnemonicToEntropy(phrase);
  if (!entropy) return Err("Invalid mnemonic: " + entropy.error().debug_string());
  // The normalised phrase is the list words of the entropy joined by single spaces.
  const SecureBytes normalized = MnemonicFromEntropy(*entropy);
  // PBKDF2 depends on every byte, so hashing the rebuilt phrase gives phrases that differ only in
  // whitespace the same seed. It is also short: at most 24 words of 8 letters and 23 spaces, 215
  // bytes.
  const SecureBytes seed = MnemonicToSeed(AsText(normalized), "");
  auto derived = DeriveKeyPairFromPath(seed, std::nullopt, SignatureScheme::kEd25519);
  if (!derived) return Err("Key derivation failed: " + derived.error().debug_string());
  return *std::move(derived);
}

}  // namespace veln::keys
