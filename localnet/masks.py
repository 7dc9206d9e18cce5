"""Read masks: a reply carries only the fields whose paths the request's FieldMask names."""
from .errors import invalid


def _tree(paths):
    tree = {}
    for path in paths:
        if not path:
            continue  # an empty piece of a comma-separated mask names nothing
        node = tree
        for part in path.split("."):
            node = node.setdefault(part, {})
    return tree


def _check(descriptor, tree, prefix):
    for name, sub in tree.items():
        fd = descriptor.fields_by_name.get(name)
        if fd is None:
            raise invalid(f"read_mask path {prefix}{name} names no field of {descriptor.name}")
        if sub:
            is_map = fd.message_type is not None and fd.message_type.GetOptions().map_entry
            if fd.message_type is None or is_map:
                raise invalid(f"read_mask path {prefix}{name} cannot have sub-paths")
            _check(fd.message_type, sub, f"{prefix}{name}.")


def _prune(msg, tree):
    for fd, value in msg.ListFields():
        if fd.name not in tree:
            msg.ClearField(fd.name)
            continue
        sub = tree[fd.name]
        if not sub:
            continue
        if fd.label == fd.LABEL_REPEATED:
            for element in value:
                _prune(element, sub)
        else:
            _prune(value, sub)


def apply(msg, mask_holder):
    """A copy of `msg` holding only the masked paths; an absent or empty mask keeps everything."""
    if not mask_holder.HasField("read_mask") or not mask_holder.read_mask.paths:
        return msg
    tree = _tree(mask_holder.read_mask.paths)
    if not tree:
        return msg
    _check(msg.DESCRIPTOR, tree, "")
    out = type(msg)()
    out.CopyFrom(msg)
    _prune(out, tree)
    return out
