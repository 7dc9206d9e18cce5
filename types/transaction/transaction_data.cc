#include "types/transaction/transaction_data.h"

#include "types/bcs/encode.h"

namespace veln::types {

TransactionData TransactionData::create(TransactionKind kind, const VelnAddress& sender,
                                        std::vector<ObjectRef> gas_payment) {
  return TransactionData(record::NewtypeKind<"V1", TransactionDataV1>{
      TransactionDataV1{std::move(kind), sender, std::move(gas_payment)}});
}

TransactionDigest TransactionData::digest() const {
  // A transaction held in memory always encodes: the reader and the builders keep every sequence
  // below the format's limit and the nesting is fixed and shallow.
  return TransactionDigest(bcs::HashWithTypeName(kName, *this).value());
}

}  // namespace veln::types
