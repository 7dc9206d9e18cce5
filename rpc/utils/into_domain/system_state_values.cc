/*
 * Builds the failure texts and parses the addresses, object IDs and network addresses that the
 * system-state conversions share. Each parser turns a failed library parse into a plain-text
 * error. The report records combine these pieces: ConvertMap runs ParseVelnAddress on the key and
 * ConvertReporters on the value.
 */
#include "rpc/utils/into_domain/system_state_values.h"

#include "types/multiaddr/multiaddr_error.h"

namespace veln::rpc::utils {

std::string Missing(std::string_view field) { return "Missing " + std::string(field); }

std::string Invalid(std::string_view name, std::string_view reason) {
  std::string text = "Invalid ";
  text += name;
  text += ": ";
  text += reason;
  return text;
}

StateResult<types::VelnAddress> ParseVelnAddress(std::string_view text) {
  auto address = types::VelnAddress::from_str(text);
  if (!address.ok()) return Err(std::string("Invalid VelnAddress"));
  return *address;
}

StateResult<types::ObjectID> ParseObjectId(std::string_view text, std::string_view failure) {
  auto id = types::ObjectID::from_str(text);
  if (!id.ok()) return Err(std::string(failure));
  return *id;
}

StateResult<types::Multiaddr> ParseNetworkAddress(std::string_view text, std::string_view name) {
  auto address = types::Multiaddr::from_str(text);
  // Unlike the two parsers above, this one keeps the library's reason, so a bad net_address reads
  // "Invalid net_address: " and then that reason.
  if (!address.ok()) return Err(Invalid(name, types::Message(address.error())));
  return std::move(address).value();
}

StateResult<std::set<types::VelnAddress>> ConvertReporters(const proto::veln::ReporterSet& set) {
  std::set<types::VelnAddress> reporters;
  for (const std::string& text : set.reporters) {
    VELN_TRY(types::VelnAddress reporter, ParseVelnAddress(text));
    reporters.insert(reporter);
  }
  return reporters;
}

// A bad key and a bad reporter give the same text, so the error does not tell which of them
// failed.
StateResult<std::map<types::VelnAddress, std::set<types::VelnAddress>>> convert_report_records(
    const std::map<std::string, proto::veln::ReporterSet>& records) {
  return ConvertMap(
      records, [](const std::string& key) { return ParseVelnAddress(key); }, ConvertReporters);
}

}  // namespace veln::rpc::utils
