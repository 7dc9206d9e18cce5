// Messages of package veln.rpc that carry a transaction: Transaction with its kind (one member of
// the oneof `kind` per kind of transaction), object references, and the executed transaction the
// node returns with its effects, signatures, balance changes and objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "rpc/proto/message.h"
#include "rpc/proto/veln/manifest.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/signature.h"
#include "rpc/proto/well_known.h"

namespace veln::rpc::proto::veln {

// Names one object by ID, version and digest. The parts are separate optionals, so a partial
// reference can be represented and completeness has to be checked by the code that needs all
// three. It is defined first because the transaction kinds below store it by value.
struct ObjectReference {
  std::optional<std::string> object_id;
  std::optional<std::uint64_t> version;
  // Text, not raw bytes, so two digests are equal here only when their spelling is the same.
  std::optional<std::string> digest;

  static constexpr std::string_view kName = "ObjectReference";
  static constexpr auto Fields() {
    return std::tuple{Field<&ObjectReference::object_id>{1, "object_id"},
                      Field<&ObjectReference::version>{2, "version"},
                      Field<&ObjectReference::digest>{3, "digest"}};
  }
  bool operator==(const ObjectReference&) const = default;
};

// Carries whole Object records, while the transfer and payment kinds below carry references to
// objects.
struct GenesisTransaction {
  std::vector<Object> objects;

  static constexpr std::string_view kName = "GenesisTransaction";
  static constexpr auto Fields() {
    return std::tuple{Field<&GenesisTransaction::objects>{1, "objects"}};
  }
  bool operator==(const GenesisTransaction&) const = default;
};

struct ConsensusCommitPrologue {
  std::optional<std::uint64_t> epoch;
  std::optional<std::uint64_t> round;
  std::optional<std::uint64_t> sub_dag_index;
  // A Timestamp message with seconds and nanoseconds, not an integer of milliseconds. It is a
  // nested optional, so its own fields have to be tested as well.
  std::optional<Timestamp> commit_timestamp;
  // The two digests are texts of the same type and stand next to each other, so a swap between
  // them compiles. Their numbers are 5 and 6.
  std::optional<std::string> consensus_commit_digest;
  std::optional<std::string> additional_state_digest;

  static constexpr std::string_view kName = "ConsensusCommitPrologue";
  static constexpr auto Fields() {
    return std::tuple{
        Field<&ConsensusCommitPrologue::epoch>{1, "epoch"},
        Field<&ConsensusCommitPrologue::round>{2, "round"},
        Field<&ConsensusCommitPrologue::sub_dag_index>{3, "sub_dag_index"},
        Field<&ConsensusCommitPrologue::commit_timestamp>{4, "commit_timestamp"},
        Field<&ConsensusCommitPrologue::consensus_commit_digest>{5, "consensus_commit_digest"},
        Field<&ConsensusCommitPrologue::additional_state_digest>{6, "additional_state_digest"}};
  }
  bool operator==(const ConsensusCommitPrologue&) const = default;
};

// Mixes three representations: plain integers for the epoch, version and fees, a Timestamp for the
// start and raw bytes for the randomness. The epoch start in SystemState is a millisecond integer
// instead, so the two cannot be assigned to each other directly.
struct ChangeEpoch {
  std::optional<std::uint64_t> epoch;
  std::optional<Timestamp> epoch_start_timestamp;
  std::optional<std::uint64_t> protocol_version;
  std::optional<std::uint64_t> fees;
  std::optional<Bytes> epoch_randomness;

  static constexpr std::string_view kName = "ChangeEpoch";
  static constexpr auto Fields() {
    return std::tuple{Field<&ChangeEpoch::epoch>{1, "epoch"},
                      Field<&ChangeEpoch::epoch_start_timestamp>{2, "epoch_start_timestamp"},
                      Field<&ChangeEpoch::protocol_version>{3, "protocol_version"},
                      Field<&ChangeEpoch::fees>{4, "fees"},
                      Field<&ChangeEpoch::epoch_randomness>{5, "epoch_randomness"}};
  }
  bool operator==(const ChangeEpoch&) const = default;
};

// Wire order differs from the domain record, where proof_of_possession comes fourth.
struct AddValidator {
  // The eight members have the same type, so the compiler does not catch a conversion that copies
  // them in the wrong order. Assign them by name. The network key comes before the worker key
  // here, as in the Validator record and unlike UpdateValidatorMetadata.
  std::optional<Bytes> pubkey_bytes;
  std::optional<Bytes> network_pubkey_bytes;
  std::optional<Bytes> worker_pubkey_bytes;
  // The addresses are bytes here, while Validator holds them as text, so moving an address between
  // the two records needs a conversion and not just a copy.
  std::optional<Bytes> net_address;
  std::optional<Bytes> p2p_address;
  std::optional<Bytes> primary_address;
  std::optional<Bytes> proxy_address;
  std::optional<Bytes> proof_of_possession;

  static constexpr std::string_view kName = "AddValidator";
  static constexpr auto Fields() {
    return std::tuple{Field<&AddValidator::pubkey_bytes>{1, "pubkey_bytes"},
                      Field<&AddValidator::network_pubkey_bytes>{2, "network_pubkey_bytes"},
                      Field<&AddValidator::worker_pubkey_bytes>{3, "worker_pubkey_bytes"},
                      Field<&AddValidator::net_address>{4, "net_address"},
                      Field<&AddValidator::p2p_address>{5, "p2p_address"},
                      Field<&AddValidator::primary_address>{6, "primary_address"},
                      Field<&AddValidator::proxy_address>{7, "proxy_address"},
                      Field<&AddValidator::proof_of_possession>{8, "proof_of_possession"}};
  }
  bool operator==(const AddValidator&) const = default;
};

struct RemoveValidator {
  // Identifies the validator by key bytes, whereas the report kinds below use a text.
  std::optional<Bytes> pubkey_bytes;

  static constexpr std::string_view kName = "RemoveValidator";
  static constexpr auto Fields() {
    return std::tuple{Field<&RemoveValidator::pubkey_bytes>{1, "pubkey_bytes"}};
  }
  bool operator==(const RemoveValidator&) const = default;
};

struct ReportValidator {
  std::optional<std::string> reportee;

  static constexpr std::string_view kName = "ReportValidator";
  static constexpr auto Fields() {
    return std::tuple{Field<&ReportValidator::reportee>{1, "reportee"}};
  }
  bool operator==(const ReportValidator&) const = default;
};

// Has the same content as ReportValidator. The separate type is what tells a report from its
// withdrawal: in the TransactionKind variant the alternative held, not a field, gives the meaning.
struct UndoReportValidator {
  std::optional<std::string> reportee;

  static constexpr std::string_view kName = "UndoReportValidator";
  static constexpr auto Fields() {
    return std::tuple{Field<&UndoReportValidator::reportee>{1, "reportee"}};
  }
  bool operator==(const UndoReportValidator&) const = default;
};

// Each member is optional on its own, which lets an update carry a single value. Absent has to be
// kept apart from present but empty when converting, since the first says nothing about the value
// and the second gives an empty one.
struct UpdateValidatorMetadata {
  std::optional<Bytes> next_epoch_network_address;
  std::optional<Bytes> next_epoch_p2p_address;
  std::optional<Bytes> next_epoch_primary_address;
  std::optional<Bytes> next_epoch_proxy_address;
  // The key order here is protocol, worker, network, with numbers 5, 6 and 7, while AddValidator
  // and Validator have the network key before the worker key. All are byte strings, so copying by
  // position would exchange two keys without any error.
  std::optional<Bytes> next_epoch_protocol_pubkey;
  std::optional<Bytes> next_epoch_worker_pubkey;
  std::optional<Bytes> next_epoch_network_pubkey;
  std::optional<Bytes> next_epoch_proof_of_possession;

  static constexpr std::string_view kName = "UpdateValidatorMetadata";
  static constexpr auto Fields() {
    // The addresses come first and the proxy address is number 4, before the keys. In AddValidator
    // the keys come first and the proxy address is number 7, so the numbers of one message cannot
    // be reused for the other.
    return std::tuple{
        Field<&UpdateValidatorMetadata::next_epoch_network_address>{1,
                                                                    "next_epoch_network_address"},
        Field<&UpdateValidatorMetadata::next_epoch_p2p_address>{2, "next_epoch_p2p_address"},
        Field<&UpdateValidatorMetadata::next_epoch_primary_address>{3,
                                                                    "next_epoch_primary_address"},
        Field<&UpdateValidatorMetadata::next_epoch_proxy_address>{4, "next_epoch_proxy_address"},
        Field<&UpdateValidatorMetadata::next_epoch_protocol_pubkey>{5,
                                                                    "next_epoch_protocol_pubkey"},
        Field<&UpdateValidatorMetadata::next_epoch_worker_pubkey>{6, "next_epoch_worker_pubkey"},
        Field<&UpdateValidatorMetadata::next_epoch_network_pubkey>{7, "next_epoch_network_pubkey"},
        Field<&UpdateValidatorMetadata::next_epoch_proof_of_possession>{
            8, "next_epoch_proof_of_possession"}};
  }
  bool operator==(const UpdateValidatorMetadata&) const = default;
};

struct SetCommissionRate {
  // An absent rate is different from 0, which is an actual rate of zero. Defaulting it would turn
  // an incomplete message into a valid-looking change.
  std::optional<std::uint64_t> new_rate;

  static constexpr std::string_view kName = "SetCommissionRate";
  static constexpr auto Fields() {
    return std::tuple{Field<&SetCommissionRate::new_rate>{1, "new_rate"}};
  }
  bool operator==(const SetCommissionRate&) const = default;
};

struct TransferCoin {
  // A message member, so its presence and that of the fields inside it are separate questions: a
  // present but empty reference is not the same as no coin.
  std::optional<ObjectReference> coin;
  // Optional, so a transfer without an amount can be told from one with an amount of 0. Keep that
  // difference when converting in either direction.
  std::optional<std::uint64_t> amount;
  std::optional<std::string> recipient;

  static constexpr std::string_view kName = "TransferCoin";
  static constexpr auto Fields() {
    return std::tuple{Field<&TransferCoin::coin>{1, "coin"},
                      Field<&TransferCoin::amount>{2, "amount"},
                      Field<&TransferCoin::recipient>{3, "recipient"}};
  }
  bool operator==(const TransferCoin&) const = default;
};

// Three independent lists. The struct does not tie their lengths together, so code that pairs
// amounts with recipients by position has to compare the two sizes first; with 3 amounts and 2
// recipients the third index would read past the end.
struct PayCoins {
  std::vector<ObjectReference> coins;
  std::vector<std::uint64_t> amounts;
  std::vector<std::string> recipients;

  static constexpr std::string_view kName = "PayCoins";
  static constexpr auto Fields() {
    return std::tuple{Field<&PayCoins::coins>{1, "coins"}, Field<&PayCoins::amounts>{2, "amounts"},
                      Field<&PayCoins::recipients>{3, "recipients"}};
  }
  bool operator==(const PayCoins&) const = default;
};

struct TransferObjects {
  // Several objects go to a single recipient, so there is no pairing by position as there may be
  // with the lists of PayCoins.
  std::vector<ObjectReference> objects;
  std::optional<std::string> recipient;

  static constexpr std::string_view kName = "TransferObjects";
  static constexpr auto Fields() {
    return std::tuple{Field<&TransferObjects::objects>{1, "objects"},
                      Field<&TransferObjects::recipient>{2, "recipient"}};
  }
  bool operator==(const TransferObjects&) const = default;
};

// The optional amount is separate from the coin reference, as in TransferCoin, but the order
// differs: the address comes first and the coin second, while TransferCoin has the coin first and
// the recipient last.
struct AddStake {
  std::optional<std::string> address;
  std::optional<ObjectReference> coin_ref;
  std::optional<std::uint64_t> amount;

  static constexpr std::string_view kName = "AddStake";
  static constexpr auto Fields() {
    return std::tuple{Field<&AddStake::address>{1, "address"},
                      Field<&AddStake::coin_ref>{2, "coin_ref"},
                      Field<&AddStake::amount>{3, "amount"}};
  }
  bool operator==(const AddStake&) const = default;
};

struct WithdrawStake {
  // A reference to an existing object and nothing else: the message has no amount, so a partial
  // withdrawal cannot be expressed with it.
  std::optional<ObjectReference> staked_veln;

  static constexpr std::string_view kName = "WithdrawStake";
  static constexpr auto Fields() {
    return std::tuple{Field<&WithdrawStake::staked_veln>{1, "staked_veln"}};
  }
  bool operator==(const WithdrawStake&) const = default;
};

// Carries the commitments and no embedding or decryption key; those travel in RevealModel. The
// model has no ID in this message either, so a later step has to learn the ID from elsewhere.
struct CommitModel {
  std::optional<Manifest> manifest;
  std::optional<Bytes> weights_commitment;
  // Stands between the weights commitment and the other two, so the commitments are numbers 2, 4
  // and 5 and not consecutive. CommitModelUpdate has no such member, and there they are 3, 4 and
  // 5.
  std::optional<std::uint64_t> architecture_version;
  std::optional<Bytes> embedding_commitment;
  std::optional<Bytes> decryption_key_commitment;
  std::optional<std::uint64_t> stake_amount;
  std::optional<std::uint64_t> commission_rate;

  static constexpr std::string_view kName = "CommitModel";
  static constexpr auto Fields() {
    return std::tuple{
        Field<&CommitModel::manifest>{1, "manifest"},
        Field<&CommitModel::weights_commitment>{2, "weights_commitment"},
        Field<&CommitModel::architecture_version>{3, "architecture_version"},
        Field<&CommitModel::embedding_commitment>{4, "embedding_commitment"},
        Field<&CommitModel::decryption_key_commitment>{5, "decryption_key_commitment"},
        Field<&CommitModel::stake_amount>{6, "stake_amount"},
        Field<&CommitModel::commission_rate>{7, "commission_rate"}};
  }
  bool operator==(const CommitModel&) const = default;
};

// Gives the values for which CommitModel carries commitments, and names the model by ID. The
// weights are not among them: this message holds the decryption key and the embedding.
struct RevealModel {
  std::optional<std::string> model_id;
  std::optional<Bytes> decryption_key;
  // A repeated field, so a reveal without an embedding decodes to an empty vector and not to a
  // missing value. The length has to be tested where an embedding is required.
  std::vector<float> embedding;

  static constexpr std::string_view kName = "RevealModel";
  static constexpr auto Fields() {
    return std::tuple{Field<&RevealModel::model_id>{1, "model_id"},
                      Field<&RevealModel::decryption_key>{2, "decryption_key"},
                      Field<&RevealModel::embedding>{3, "embedding"}};
  }
  bool operator==(const RevealModel&) const = default;
};

// The counterpart of CommitModel for a model that has an ID. It leaves out the architecture
// version, the stake and the commission rate, so an update cannot change them through this
// message.
struct CommitModelUpdate {
  std::optional<std::string> model_id;
  std::optional<Manifest> manifest;
  std::optional<Bytes> weights_commitment;
  std::optional<Bytes> embedding_commitment;
  std::optional<Bytes> decryption_key_commitment;

  static constexpr std::string_view kName = "CommitModelUpdate";
  static constexpr auto Fields() {
    return std::tuple{
        Field<&CommitModelUpdate::model_id>{1, "model_id"},
        Field<&CommitModelUpdate::manifest>{2, "manifest"},
        Field<&CommitModelUpdate::weights_commitment>{3, "weights_commitment"},
        Field<&CommitModelUpdate::embedding_commitment>{4, "embedding_commitment"},
        Field<&CommitModelUpdate::decryption_key_commitment>{5, "decryption_key_commitment"}};
  }
  bool operator==(const CommitModelUpdate&) const = default;
};

// Field for field the same as RevealModel, yet a type of its own, because the variant in
// TransactionKind tells the first reveal from the reveal of an update by the alternative it holds.
struct RevealModelUpdate {
  std::optional<std::string> model_id;
  std::optional<Bytes> decryption_key;
  std::vector<float> embedding;

  static constexpr std::string_view kName = "RevealModelUpdate";
  static constexpr auto Fields() {
    return std::tuple{Field<&RevealModelUpdate::model_id>{1, "model_id"},
                      Field<&RevealModelUpdate::decryption_key>{2, "decryption_key"},
                      Field<&RevealModelUpdate::embedding>{3, "embedding"}};
  }
  bool operator==(const RevealModelUpdate&) const = default;
};

// Follows the layout of AddStake with a model ID in place of the address. Both are texts, so the
// kind of transaction, not the value, says what the stake goes to.
struct AddStakeToModel {
  std::optional<std::string> model_id;
  std::optional<ObjectReference> coin_ref;
  std::optional<std::uint64_t> amount;

  static constexpr std::string_view kName = "AddStakeToModel";
  static constexpr auto Fields() {
    return std::tuple{Field<&AddStakeToModel::model_id>{1, "model_id"},
                      Field<&AddStakeToModel::coin_ref>{2, "coin_ref"},
                      Field<&AddStakeToModel::amount>{3, "amount"}};
  }
  bool operator==(const AddStakeToModel&) const = default;
};

// Differs from SetCommissionRate by naming its subject: a model ID is needed here, while the other
// message holds nothing but the new rate. The rate is therefore number 2 here and number 1 there.
struct SetModelCommissionRate {
  std::optional<std::string> model_id;
  std::optional<std::uint64_t> new_rate;

  static constexpr std::string_view kName = "SetModelCommissionRate";
  static constexpr auto Fields() {
    return std::tuple{Field<&SetModelCommissionRate::model_id>{1, "model_id"},
                      Field<&SetModelCommissionRate::new_rate>{2, "new_rate"}};
  }
  bool operator==(const SetModelCommissionRate&) const = default;
};

struct DeactivateModel {
  std::optional<std::string> model_id;

  static constexpr std::string_view kName = "DeactivateModel";
  static constexpr auto Fields() {
    return std::tuple{Field<&DeactivateModel::model_id>{1, "model_id"}};
  }
  bool operator==(const DeactivateModel&) const = default;
};

struct ReportModel {
  std::optional<std::string> model_id;

  static constexpr std::string_view kName = "ReportModel";
  static constexpr auto Fields() {
    return std::tuple{Field<&ReportModel::model_id>{1, "model_id"}};
  }
  bool operator==(const ReportModel&) const = default;
};

// Identical in content to ReportModel; the type carries the difference. Code that handles both
// through one template has to keep that type information.
struct UndoReportModel {
  std::optional<std::string> model_id;

  static constexpr std::string_view kName = "UndoReportModel";
  static constexpr auto Fields() {
    return std::tuple{Field<&UndoReportModel::model_id>{1, "model_id"}};
  }
  bool operator==(const UndoReportModel&) const = default;
};

// Field 2 is not used.
struct SubmitData {
  std::optional<std::string> target_id;
  // A SubmissionManifest, not the Manifest that the model kinds use, so code that reads one of
  // them does not accept the other.
  std::optional<SubmissionManifest> data_manifest;
  std::optional<std::string> model_id;
  std::vector<float> embedding;
  // One score for the distance, while loss_score below is a list. The scalar can be absent; the
  // list can merely be empty.
  std::optional<float> distance_score;
  // A reference to a coin, not an amount: the message itself does not say how large the bond is.
  std::optional<ObjectReference> bond_coin;
  std::vector<float> loss_score;

  static constexpr std::string_view kName = "SubmitData";
  static constexpr auto Fields() {
    // The numbers go from 1 to 3, so from the second entry on each number is one more than the
    // entry's place in the list: loss_score is seventh and has number 8.
    return std::tuple{Field<&SubmitData::target_id>{1, "target_id"},
                      Field<&SubmitData::data_manifest>{3, "data_manifest"},
                      Field<&SubmitData::model_id>{4, "model_id"},
                      Field<&SubmitData::embedding>{5, "embedding"},
                      Field<&SubmitData::distance_score>{6, "distance_score"},
                      Field<&SubmitData::bond_coin>{7, "bond_coin"},
                      Field<&SubmitData::loss_score>{8, "loss_score"}};
  }
  bool operator==(const SubmitData&) const = default;
};

struct ClaimRewards {
  std::optional<std::string> target_id;

  static constexpr std::string_view kName = "ClaimRewards";
  static constexpr auto Fields() {
    return std::tuple{Field<&ClaimRewards::target_id>{1, "target_id"}};
  }
  bool operator==(const ClaimRewards&) const = default;
};

// The challenge kinds exist only in the protocol: decoded, never produced by the client.
struct InitiateChallenge {
  std::optional<std::string> target_id;
  std::optional<std::string> challenge_type;
  std::optional<std::string> model_id;
  // Number 4 here and number 7 in SubmitData, although name and type are the same. The table of
  // each message has to be read on its own.
  std::optional<ObjectReference> bond_coin;

  static constexpr std::string_view kName = "InitiateChallenge";
  static constexpr auto Fields() {
    return std::tuple{Field<&InitiateChallenge::target_id>{1, "target_id"},
                      Field<&InitiateChallenge::challenge_type>{2, "challenge_type"},
                      Field<&InitiateChallenge::model_id>{3, "model_id"},
                      Field<&InitiateChallenge::bond_coin>{4, "bond_coin"}};
  }
  bool operator==(const InitiateChallenge&) const = default;
};

// Identifies the submission by its target, since there is no separate submission ID. The
// challenger is optional, so a report can be represented without one.
struct ReportSubmission {
  std::optional<std::string> target_id;
  std::optional<std::string> challenger;

  static constexpr std::string_view kName = "ReportSubmission";
  static constexpr auto Fields() {
    return std::tuple{Field<&ReportSubmission::target_id>{1, "target_id"},
                      Field<&ReportSubmission::challenger>{2, "challenger"}};
  }
  bool operator==(const ReportSubmission&) const = default;
};

// Unlike the other undo messages, this one is not a copy of its counterpart: it has no challenger,
// so the target alone names the report that is withdrawn.
struct UndoReportSubmission {
  std::optional<std::string> target_id;

  static constexpr std::string_view kName = "UndoReportSubmission";
  static constexpr auto Fields() {
    return std::tuple{Field<&UndoReportSubmission::target_id>{1, "target_id"}};
  }
  bool operator==(const UndoReportSubmission&) const = default;
};

// Uses a challenge ID, whereas InitiateChallenge and ReportSubmission name a target. The IDs are
// all texts, so passing one kind in place of another is not caught by the compiler.
struct ReportChallenge {
  std::optional<std::string> challenge_id;

  static constexpr std::string_view kName = "ReportChallenge";
  static constexpr auto Fields() {
    return std::tuple{Field<&ReportChallenge::challenge_id>{1, "challenge_id"}};
  }
  bool operator==(const ReportChallenge&) const = default;
};

struct UndoReportChallenge {
  std::optional<std::string> challenge_id;

  static constexpr std::string_view kName = "UndoReportChallenge";
  static constexpr auto Fields() {
    return std::tuple{Field<&UndoReportChallenge::challenge_id>{1, "challenge_id"}};
  }
  bool operator==(const UndoReportChallenge&) const = default;
};

// Has the same single field as the two messages before it. On its own the content is ambiguous;
// the number of the oneof member, 32, is what marks it as a claim.
struct ClaimChallengeBond {
  std::optional<std::string> challenge_id;

  static constexpr std::string_view kName = "ClaimChallengeBond";
  static constexpr auto Fields() {
    return std::tuple{Field<&ClaimChallengeBond::challenge_id>{1, "challenge_id"}};
  }
  bool operator==(const ClaimChallengeBond&) const = default;
};

// Exactly one kind, or none. Field 27 is not used and, like any other number, is skipped.
struct TransactionKind {
  // std::monostate is index 0, so a default-constructed value holds no kind. The alternatives that
  // follow are different types even where their fields match, which keeps std::get and std::visit
  // by type unambiguous. Their order is part of the decoding: it has to stay the same as that of
  // the list in Fields().
  std::variant<std::monostate, GenesisTransaction, ConsensusCommitPrologue, ChangeEpoch,
               AddValidator, RemoveValidator, ReportValidator, UndoReportValidator,
               UpdateValidatorMetadata, SetCommissionRate, TransferCoin, PayCoins, TransferObjects,
               AddStake, WithdrawStake, CommitModel, RevealModel, CommitModelUpdate,
               RevealModelUpdate, AddStakeToModel, SetModelCommissionRate, DeactivateModel,
               ReportModel, UndoReportModel, SubmitData, ClaimRewards, InitiateChallenge,
               ReportSubmission, UndoReportSubmission, ReportChallenge, UndoReportChallenge,
               ClaimChallengeBond>
      kind;

  static constexpr std::string_view kName = "TransactionKind";
  static constexpr auto Fields() {
    // Entries are matched to the alternatives by position, since they name no type. Up to number
    // 26 the variant index equals the number; after the gap it is one less, so report_submission
    // is number 28 at index 27 and claim_challenge_bond is number 32 at index 31. Never use
    // index() as a field number. A new kind has to be inserted at the same place in both lists.
    return std::tuple{Oneof<&TransactionKind::kind>{"kind",
                                                    {{{1, "genesis_transaction"},
                                                      {2, "consensus_commit_prologue"},
                                                      {3, "change_epoch"},
                                                      {4, "add_validator"},
                                                      {5, "remove_validator"},
                                                      {6, "report_validator"},
                                                      {7, "undo_report_validator"},
                                                      {8, "update_validator_metadata"},
                                                      {9, "set_commission_rate"},
                                                      {10, "transfer_coin"},
                                                      {11, "pay_coins"},
                                                      {12, "transfer_objects"},
                                                      {13, "add_stake"},
                                                      {14, "withdraw_stake"},
                                                      {15, "commit_model"},
                                                      {16, "reveal_model"},
                                                      {17, "commit_model_update"},
                                                      {18, "reveal_model_update"},
                                                      {19, "add_stake_to_model"},
                                                      {20, "set_model_commission_rate"},
                                                      {21, "deactivate_model"},
                                                      {22, "report_model"},
                                                      {23, "undo_report_model"},
                                                      {24, "submit_data"},
                                                      {25, "claim_rewards"},
                                                      {26, "initiate_challenge"},
                                                      {28, "report_submission"},
                                                      {29, "undo_report_submission"},
                                                      {30, "report_challenge"},
                                                      {31, "undo_report_challenge"},
                                                      {32, "claim_challenge_bond"}}}}};
  }
  bool operator==(const TransactionKind&) const = default;
};

struct Transaction {
  std::optional<std::string> digest;
  // There are two ways to have no kind: this optional is empty, or it holds a TransactionKind
  // whose variant is std::monostate. They compare unequal, so a reader has to test both before it
  // visits the variant.
  std::optional<TransactionKind> kind;
  std::optional<std::string> sender;
  // A list, so gas may be paid with several coins. No payment shows as an empty vector, and its
  // first element must not be read without a check.
  std::vector<ObjectReference> gas_payment;

  static constexpr std::string_view kName = "Transaction";
  static constexpr auto Fields() {
    return std::tuple{Field<&Transaction::digest>{1, "digest"},
                      Field<&Transaction::kind>{2, "kind"},
                      Field<&Transaction::sender>{3, "sender"},
                      Field<&Transaction::gas_payment>{4, "gas_payment"}};
  }
  bool operator==(const Transaction&) const = default;
};

// Field 8 is not used.
struct ExecutedTransaction {
  // Transaction has an optional digest of its own. The two are decoded separately, so one may be
  // present without the other, and the struct does not compare them.
  std::optional<std::string> digest;
  std::optional<Transaction> transaction;
  // The signatures sit beside the transaction and not inside it, so a Transaction taken out of
  // this record no longer has them. Each one may be a single signature or a multisig.
  std::vector<UserSignature> signatures;
  std::optional<TransactionEffects> effects;
  // Optional, so code that waits for a checkpoint can test for presence. 0 is a sequence number
  // like any other and does not mean "not yet".
  std::optional<std::uint64_t> checkpoint;  // checkpoint sequence number
  std::optional<Timestamp> timestamp;
  std::vector<BalanceChange> balance_changes;
  // A single ObjectSet message, not a vector as for the balance changes. It can therefore be
  // absent as a whole, which is different from a set without objects.
  std::optional<ObjectSet> objects;

  static constexpr std::string_view kName = "ExecutedTransaction";
  static constexpr auto Fields() {
    // The last entry is eighth in the tuple but has number 9. Giving it the number of its position
    // would make the decoder look for the objects under an unused field.
    return std::tuple{Field<&ExecutedTransaction::digest>{1, "digest"},
                      Field<&ExecutedTransaction::transaction>{2, "transaction"},
                      Field<&ExecutedTransaction::signatures>{3, "signatures"},
                      Field<&ExecutedTransaction::effects>{4, "effects"},
                      Field<&ExecutedTransaction::checkpoint>{5, "checkpoint"},
                      Field<&ExecutedTransaction::timestamp>{6, "timestamp"},
                      Field<&ExecutedTransaction::balance_changes>{7, "balance_changes"},
                      Field<&ExecutedTransaction::objects>{9, "objects"}};
  }
  // Compares the whole record in depth. The order of signatures and balance changes counts, so two
  // records with the same entries in another order are unequal.
  bool operator==(const ExecutedTransaction&) const = default;
};

}  // namespace veln::rpc::proto::veln
