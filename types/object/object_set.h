// ObjectSet: the objects of a checkpoint keyed by (ID, version), ordered by the ID bytes and then
// by version. It holds shared handles; replacing an entry releases the old handle.
#pragma once

#include <cstddef>
#include <map>
#include <utility>

#include "types/object/object.h"

namespace veln::types {

class ObjectSet {
 public:
  using Key = std::pair<ObjectID, Version>;
  using Map = std::map<Key, Object>;

  // Stores the object under (id(), version); an object already stored under that key is replaced.
  void insert(Object object) {
    Key key{object->id(), object->data.version()};
    objects_.insert_or_assign(std::move(key), std::move(object));
  }
  const Object* get(const ObjectID& id, Version version) const {
    auto found = objects_.find(Key{id, version});
    return found == objects_.end() ? nullptr : &found->second;
  }
  std::size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }
  Map::const_iterator begin() const { return objects_.begin(); }
  Map::const_iterator end() const { return objects_.end(); }

 private:
  Map objects_;
};

}  // namespace veln::types
