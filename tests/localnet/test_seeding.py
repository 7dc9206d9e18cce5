"""Coins seeded for the listing benchmarks: listed with the owner's own objects in ID order, page by
page, and seen by nothing else."""
import grpc
import pytest

from localnet_helpers import Account, faucet, pb, side_call

OWNER, STRANGER = Account(71), Account(72)


def _pages(node, owner_hex, page_size, object_type=None):
    pages, token = [], None
    while True:
        request = pb.ListOwnedObjectsRequest(owner=owner_hex, page_size=page_size)
        if object_type is not None:
            request.object_type = object_type
        if token is not None:
            request.page_token = token
        reply = node.call("StateService", "ListOwnedObjects", request, pb.ListOwnedObjectsResponse)
        pages.append(list(reply.objects))
        if not reply.HasField("next_page_token"):
            return pages
        token = reply.next_page_token


def test_seeded_coins_are_listed_with_the_owners_objects_and_nowhere_else(net, node):
    faucet(net, OWNER)
    own = [o.object_id for o in _pages(node, OWNER.hex, 1000)[0]]
    balance = node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=OWNER.hex),
                        pb.GetBalanceResponse).balance
    assert net.seed_owned_coins("0x" + OWNER.hex, 20) == 20
    assert net.seed_owned_coins(OWNER.hex, 13) == 33  # bare digits name the same owner

    pages = _pages(node, OWNER.hex, 7)
    listed = [o for page in pages for o in page]
    ids = [o.object_id for o in listed]
    assert len(own) == 5 and [len(p) for p in pages] == [7] * 5 + [3]
    assert ids == sorted(ids) and len(set(ids)) == len(ids) and set(own) <= set(ids)
    seeded = [o for o in listed if o.object_id not in own]
    assert len(seeded) == 33
    assert all(o.object_type == "Coin" and o.owner.address == OWNER.hex and o.version == 1 for o in seeded)
    assert [o.object_id for p in _pages(node, OWNER.hex, 1000, "Coin") for o in p] == ids
    assert not [o for p in _pages(node, OWNER.hex, 1000, "StakedVeln") for o in p]
    assert not [o for p in _pages(node, STRANGER.hex, 1000) for o in p]

    assert node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=OWNER.hex),
                     pb.GetBalanceResponse).balance == balance
    with pytest.raises(grpc.RpcError) as e:
        node.obj(seeded[0].object_id)
    assert e.value.code() == grpc.StatusCode.NOT_FOUND


@pytest.mark.parametrize("body", [
    b'{"count": 5}', b'{"owner": "0xzz", "count": 5}', b'{"owner": "0x1", "count": -1}',
    b'{"owner": "0x1", "count": 1.5}', b'{"owner": "0x1", "count": true}', b'{"owner": "0x1", "count": 1000001}',
    b'{"owner": 7, "count": 1}', b'[1, 2]', b'not json'])
def test_bad_seeding_requests_are_refused(net, body):
    with pytest.raises(grpc.RpcError) as e:
        side_call(net.ports["admin"], "/localnet.Control/SeedOwnedCoins", body)
    assert e.value.code() == grpc.StatusCode.INVALID_ARGUMENT
