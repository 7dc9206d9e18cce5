// The look-ups against the local test network, whose object digests come from its own code: the
// references computed here must be the ones the network reports.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>

#include "python/lookups/object_lookup.h"
#include "rpc/api/owned_object_pages.h"
#include "tests/support/localnet_suite.h"
#include "tests/support/run.h"

namespace veln::tests {
namespace {

namespace pv = rpc::proto::veln;

// Repeats one digit 64 times, the full length that needs no "0x". The digit must be hex, since
// value() is called without a check.
types::VelnAddress AddressOf(char digit) {
  return types::VelnAddress::from_str(std::string(64, digit)).value();
}

// Gives a success a text of its own, so comparing it with an expected error fails readably instead
// of reading an error that is not there.
std::string ErrorOf(const Result<types::ObjectRef, py::LookupError>& result) {
  return result.ok() ? "no error" : result.error().message();
}

class LookupLocalnetTest : public LocalnetNodeSuite {
 protected:
  // Five equal coins from the faucet.
  static void Fund(const types::VelnAddress& owner) { RequestGas("0x" + owner.to_hex()); }

  // The owner's coins as the network sends them, digests included.
  std::vector<pv::Object> ListedCoins(const types::VelnAddress& owner) {
    auto pages = rpc::api::rpc_client::lists::list_owned_objects(*client_,
                                                                  py::CoinListing(owner, 100));
    // The stream is passed by reference to the local pages, which is valid because Await runs the
    // coroutine to its end before this function returns.
    return Await([](rpc::api::rpc_client::lists::OwnedObjectPages& stream)
                     -> boost::asio::awaitable<std::vector<pv::Object>> {
      std::vector<pv::Object> objects;
      for (;;) {
        auto item = co_await stream.Next();
        // Stops at the end of the stream and also at the first error, so a failed listing comes
        // back as a shorter list. The caller's check on the number of coins is what notices it.
        if (!item || !item->ok()) break;
        objects.push_back(std::move(item->value()));
      }
      co_return objects;
    }(pages));
  }

  // An ObjectRef holds id, version and digest in that order. The listed object has the id and
  // digest as text, so those two are printed before they are compared.
  static void ExpectSame(const types::ObjectRef& reference, const pv::Object& listed) {
    EXPECT_EQ(std::get<0>(reference).to_string(), listed.object_id);
    EXPECT_EQ(std::get<1>(reference).value, listed.version);
    EXPECT_EQ(std::get<2>(reference).to_base58(), listed.digest);
  }
};

TEST_F(LookupLocalnetTest, ReferencesAgreeWithTheNetwork) {
  const types::VelnAddress owner = AddressOf('7');
  Fund(owner);
  const std::vector<pv::Object> listed = ListedCoins(owner);
  // Must hold before the indexing below, which reads entries 0 and 3. It also requires that the
  // owner holds nothing but the coins of the one faucet request above.
  ASSERT_EQ(listed.size(), 5u);

  // Equal balances: the first listed is the largest coin and also the bond coin.
  auto coin = Await(py::auto_fetch_coin(*client_, owner));
  ASSERT_TRUE(coin.ok()) << ErrorOf(coin);
  ExpectSame(*coin, listed[0]);
  auto bond = Await(py::fetch_bond_coin(*client_, owner));
  ASSERT_TRUE(bond.ok()) << ErrorOf(bond);
  ExpectSame(*bond, listed[0]);

  // Takes the fourth coin and not the first, so a look-up that ignored the id and returned the
  // head of the list would fail.
  auto id = types::ObjectID::from_str(*listed[3].object_id);
  ASSERT_TRUE(id.ok());
  auto reference = Await(py::auto_fetch_object_ref(*client_, *id));
  ASSERT_TRUE(reference.ok()) << ErrorOf(reference);
  ExpectSame(*reference, listed[3]);
}

TEST_F(LookupLocalnetTest, FailuresCarryTheOwnerOrTheNodesStatus) {
  // This address gets no coins in this file. Both messages print it as 64 digits without "0x",
  // whereas the object id in the last message carries the prefix.
  const types::VelnAddress nobody = AddressOf('e');
  EXPECT_EQ(ErrorOf(Await(py::auto_fetch_coin(*client_, nobody))),
            "No coin found for " + std::string(64, 'e'));
  EXPECT_EQ(ErrorOf(Await(py::fetch_bond_coin(*client_, nobody))),
            "No bond coin found for address " + std::string(64, 'e'));
  const types::ObjectID missing(AddressOf('d'));
  const std::string error = ErrorOf(Await(py::auto_fetch_object_ref(*client_, missing)));
  // rfind with position 0 can match only at the start, so this is a prefix check: whatever the
  // node's status adds after the message is accepted.
  EXPECT_EQ(error.rfind("status: NotFound, message: \"Object 0x" + std::string(64, 'd') +
                            " not found\"",
                        0),
            0u)
      << error;
}

}  // namespace
}  // namespace veln::tests
