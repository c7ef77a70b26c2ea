/*
 * Drives the room manager through a harness with its own clock and checks both what each
 * connection is told and what the rooms hold afterwards. A typical test logs accounts in, gets a
 * connection id for each, sends client messages on those ids and reads the replies queued per
 * connection. Reading with Take, Types or First also empties that queue, so the order of reads
 * matters: a message left unread would turn up in the next check that compares an exact list. Time
 * moves by Advance, which is how the time-to-live tests can stop one millisecond short of a
 * deadline. Each test builds its own harness, so no rooms or accounts carry over between tests.
 */
#include "platform/rooms/server/RoomManager.h"

#include <gtest/gtest.h>

#include "tests/platform/rooms/RoomHarness.h"

namespace rooms {
namespace {

using Types = std::vector<std::string>;

// With the defaults nothing lingers: a room goes as soon as its last member leaves, and a leaver's
// objects go with it. Tests about time to live or kept objects must ask for them here.
RoomOptions Options(int maxPlayers, int playerTtlMs = 0, int emptyTtlMs = 0, bool keep = false) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.playerTtlMs = playerTtlMs;
  o.emptyRoomTtlMs = emptyTtlMs;
  o.keepObjectsOfLeaver = keep;
  return o;
}

// First gives an empty object when no such message came, so a missing error becomes "" and shows
// up as a plain mismatch instead of an exception from at().
std::string Code(const boost::json::object& error) {
  return error.contains("code") ? std::string(error.at("code").as_string()) : "";
}

TEST(RoomManagerTest, HelloNeedsAValidUnexpiredTicket) {
  RoomHarness h;
  // The "no user" and "payload not json" tickets are signed with the right secret, so they show
  // that a good signature is not enough: the payload must also parse and name a user.
  struct Case {
    const char* what;
    std::string ticket;
    bool ok;
  } cases[] = {
      {"valid", TestTicket("ana", RoomHarness::kSecret), true},
      {"other secret", TestTicket("ana", "wrong"), false},
      {"expired", TestTicket("ana", RoomHarness::kSecret, 1700000000), false},
      {"no user", net::SignedToken::Sign(R"({"exp":1900000000})", RoomHarness::kSecret), false},
      {"payload not json", net::SignedToken::Sign("hello", RoomHarness::kSecret), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    auto id = h.Open();
    ClientMessage join;
    join.op = ClientOp::Join;
    join.roomName = "x";
    h.Send(id, join);
    // Joining before the hello is refused but does not end the connection, as the hello sent next
    // is still answered. This read also clears the error, so the exact list checked below holds
    // the hello's answer alone.
    EXPECT_EQ(Code(h.First(id, "error")), "not_authenticated") << c.what;
    ClientMessage hello;
    hello.op = ClientOp::Hello;
    hello.ticket = c.ticket;
    h.Send(id, hello);
    auto got = h.Types(id);
    EXPECT_EQ(got, c.ok ? Types{"welcome"} : Types{"error"}) << c.what;
    // A bad ticket costs the connection as well as earning an error, unlike the early join above.
    EXPECT_EQ(h.closed.count(id), c.ok ? 0u : 1u) << c.what;
  }
}

// The deadline runs per connection from its opening. With 3000 ms, silent opens at 0 and is due at
// 3000; late opens at 1000 and is due at 4000.
TEST(RoomManagerTest, AConnectionWithoutHelloIsClosedAtTheDeadline) {
  RoomLimits limits;
  limits.helloTimeoutMs = 3000;
  RoomHarness h(limits);
  auto silent = h.Open();
  h.Advance(1000);
  auto late = h.Open();
  auto greeted = h.Login("ana");
  ClientMessage ping;
  ping.op = ClientOp::Ping;
  h.Send(late, ping);  // a ping is not a hello
  // The clock is now at 1000 + 1999 = 2999, one millisecond before the first deadline; the next
  // step of 1 reaches it.
  h.Advance(1999);
  EXPECT_TRUE(h.closed.empty());
  h.Advance(1);
  EXPECT_EQ(Code(h.First(silent, "error")), "hello_timeout");
  EXPECT_EQ(h.closed, (std::set<std::uint64_t>{silent}));
  h.Advance(1000);
  EXPECT_EQ(h.closed, (std::set<std::uint64_t>{silent, late}));
  h.Advance(60000);
  // Ana said hello at 1000, so the deadline no longer applies to her however long she stays quiet.
  EXPECT_EQ(h.closed.count(greeted), 0u);
}

TEST(RoomManagerTest, MembersGetActorsMasterAndSeeEachOtherComeAndGo) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), c = h.Login("caio");
  // Two seats, so ana and bia fill the room and caio's join below must fail for lack of space.
  h.Create(a, "mesa", Options(2));
  auto joined = h.First(a, "joined");
  EXPECT_EQ(joined.at("actor").as_int64(), 1);
  EXPECT_TRUE(joined.at("created").as_bool());
  EXPECT_EQ(joined.at("room").at("master").as_int64(), 1);

  h.Join(b, "mesa");
  EXPECT_EQ(h.First(b, "joined").at("actor").as_int64(), 2);
  EXPECT_EQ(h.First(a, "player.entered").at("player").at("nick").as_string(), "bia");

  h.Join(c, "mesa");
  EXPECT_EQ(Code(h.First(c, "error")), "room_full");
  // Create does not fall back to joining: a name in use is refused even to someone who is not in
  // that room.
  h.Create(c, "mesa", Options(2));
  EXPECT_EQ(Code(h.First(c, "error")), "name_taken");
  h.Join(c, "nowhere");
  EXPECT_EQ(Code(h.First(c, "error")), "room_not_found");

  // The master leaves: the other member becomes master.
  h.Leave(a);
  EXPECT_EQ(h.Types(a), Types{"left"});
  // The order is part of the check: the remaining member hears of the departure first and of the
  // new master second.
  EXPECT_EQ(h.Types(b), (Types{"player.left", "master"}));
  h.Join(c, "mesa");
  EXPECT_EQ(h.First(c, "joined").at("actor").as_int64(), 3);  // actor numbers are never reused

  h.Leave(b);
  h.Leave(c);
  EXPECT_EQ(h.manager.FindRoom("mesa"), nullptr);  // no empty-room time to live
}

// A cut connection makes its member inactive, not gone. Here the seat is held for 5000 ms, and
// objects outlive their owner because the keep option is on.
TEST(RoomManagerTest, CutMemberStaysInactiveForItsTimeToLiveAndMayComeBack) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), c = h.Login("caio");
  h.Create(a, "mesa", Options(4, 5000, 2000, true));
  h.Join(b, "mesa");
  h.Join(c, "mesa");
  h.Spawn(a, 1001, "Seat");
  // Empties the queues of the joining and spawning traffic, so the exact lists below cover the cut
  // alone.
  h.Take(a), h.Take(b), h.Take(c);

  h.Cut(a);  // the master vanishes
  EXPECT_EQ(h.Types(b), (Types{"player.inactive", "master"}));
  // Actors 2 and 3 are both still active; the role goes to 2.
  EXPECT_EQ(h.manager.FindRoom("mesa")->master, 2);
  // One millisecond short of the 5000 ms, so the inactive member must still be there and bia must
  // have heard nothing more.
  h.Advance(4999);
  EXPECT_TRUE(h.Types(b).empty());

  // Back within the time to live: same actor, same objects, not master any more.
  auto a2 = h.Login("ana");
  ClientMessage rejoin;
  rejoin.op = ClientOp::Rejoin;
  rejoin.roomName = "mesa";
  h.Send(a2, rejoin);
  auto joined = h.First(a2, "joined");
  EXPECT_EQ(joined.at("actor").as_int64(), 1);
  EXPECT_TRUE(joined.at("rejoined").as_bool());
  EXPECT_EQ(joined.at("objects").as_array().size(), 1u);
  EXPECT_EQ(joined.at("room").at("master").as_int64(), 2);
  EXPECT_TRUE(h.First(b, "player.entered").at("rejoined").as_bool());

  // Cut again and wait it out: removed, its object kept without owner.
  h.Take(c);
  h.Cut(a2);
  h.Advance(5000);
  auto types = h.Types(c);
  // No "master" message this time: the role stayed with actor 2 when ana came back, so losing her
  // changes nothing there.
  EXPECT_EQ(types, (Types{"player.inactive", "player.left"}));
  // Owner 0 means nobody owns the object; actor numbers start at 1.
  EXPECT_EQ(h.manager.FindRoom("mesa")->objects.at(0).owner, 0);
  auto a3 = h.Login("ana");
  h.Send(a3, rejoin);
  EXPECT_EQ(Code(h.First(a3, "error")), "not_member");  // the seat is gone
  // Rejoin needs a seat to return to, while a plain join takes a new one. Actors 1 to 3 have been
  // handed out, so ana is now 4.
  h.Join(a3, "mesa");
  auto again = h.First(a3, "joined");
  EXPECT_EQ(again.at("actor").as_int64(), 4);  // the old actor is gone
  EXPECT_FALSE(again.at("rejoined").as_bool());
}

// Two periods follow one another. For 5000 ms the member keeps its actor; after that, within the
// return time of 60000 ms, the account may still enter the closed room, but as a new actor.
TEST(RoomManagerTest, ACutMemberComesBackToItsClosedRoomWithinTheReturnTimeAndNobodyElseDoes) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), d = h.Login("dora");
  RoomOptions o = Options(4, 5000, 2000, true);
  o.returnTtlMs = 60000;
  h.Create(a, "mesa", o);
  h.Join(b, "mesa");
  h.Join(d, "mesa");
  h.Spawn(b, 2001, "Seat");
  // Objects carry the account that created them beside the actor number, which lets bia's seat be
  // matched to her after she returns under another number.
  EXPECT_EQ(h.First(a, "spawned").at("creatorUser").as_string(), "bia");
  ClientMessage close;
  close.op = ClientOp::RoomState;
  // Closing the room is what gives the return time its meaning: without it, anybody could simply
  // join again.
  close.open = false;
  h.Send(a, close);
  h.Take(a), h.Take(b), h.Take(d);
  ClientMessage rejoin;
  rejoin.op = ClientOp::Rejoin;
  rejoin.roomName = "mesa";

  // Cut, gone past the player time to live, back within the return time:
  // a new actor, found by its account.
  h.Cut(b);
  h.Cut(d);
  h.Advance(5000);
  // It is now 35000 ms since the cut and 30000 ms since the member was removed, inside the 60000
  // ms by either count.
  h.Advance(30000);
  auto b2 = h.Login("bia");
  h.Send(b2, rejoin);
  auto joined = h.First(b2, "joined");
  ASSERT_FALSE(joined.empty());
  EXPECT_EQ(joined.at("actor").as_int64(), 4);
  // The seat survived the removal of actor 2 because the room keeps leavers' objects, and it still
  // names bia as its creator.
  EXPECT_EQ(joined.at("objects").as_array().at(0).at("creatorUser").as_string(), "bia");
  // Too late, or gone by request: the room stays closed to them.
  h.Advance(30000);
  auto d2 = h.Login("dora");
  h.Send(d2, rejoin);
  EXPECT_EQ(Code(h.First(d2, "error")), "not_member");
  // Leaving by request gives up the right to return at once, even though little time has passed
  // for bia.
  h.Leave(b2);
  auto b3 = h.Login("bia");
  h.Join(b3, "mesa");
  EXPECT_EQ(Code(h.First(b3, "error")), "room_closed");
  // Another account never gets in, whatever its nickname.
  auto c = h.Login("caio");
  h.Join(c, "mesa");
  EXPECT_EQ(Code(h.First(c, "error")), "room_closed");
}

// An account holds one actor in a room, so a second connection of the same user replaces the first
// instead of taking another seat.
TEST(RoomManagerTest, SameUserOnANewConnectionTakesItsActorOver) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia");
  h.Create(a, "mesa", Options(2, 5000));
  h.Join(b, "mesa");
  h.Take(a);
  auto a2 = h.Login("ana");
  h.Join(a2, "mesa");  // the room is full, but this is ana coming back
  EXPECT_EQ(h.First(a2, "joined").at("actor").as_int64(), 1);
  // The old connection is told why it was put out, so that a client can tell this from a leave of
  // its own.
  EXPECT_EQ(h.First(a, "left").at("cause").as_string(), "replaced");
  h.Cut(a);  // the old socket dying late must not touch the member
  // If the late cut were matched by user instead of by connection, actor 1 would be inactive here.
  EXPECT_TRUE(h.manager.FindRoom("mesa")->IsActive(1));
}

// The countdown starts when the room becomes empty and a join ends it. Ana leaves and bia gets in
// at 1999; after bia leaves, a further 2000 ms removes the room, so the limit itself already
// counts as expired.
TEST(RoomManagerTest, EmptyRoomLivesForItsTimeToLive) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia");
  h.Create(a, "mesa", Options(4, 0, 2000));
  h.Leave(a);
  h.Advance(1999);
  h.Join(b, "mesa");
  EXPECT_EQ(h.Types(b), Types{"joined"});
  h.Leave(b);
  h.Advance(2000);
  EXPECT_EQ(h.manager.FindRoom("mesa"), nullptr);
  h.Join(b, "mesa");
  EXPECT_EQ(Code(h.First(b, "error")), "room_not_found");
}

// The owner of a view may call through it. The master may call through an active owner's view just
// to answer that owner, but may speak freely for an owner who is inactive.
TEST(RoomManagerTest, RemoteCallsAreCheckedAgainstOwnerAndMaster) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), c = h.Login("caio");
  h.Create(a, "mesa", Options(4, 5000));
  h.Join(b, "mesa");
  h.Join(c, "mesa");
  h.Spawn(b, 2001, "Seat");
  h.Spawn(c, 3001, "Seat");
  // The player time to live of 5000 ms keeps caio as an inactive member; the clock does not move
  // in this test, so 3001 keeps its owner throughout.
  h.Cut(c);  // 3001 now has an inactive owner
  h.Take(a), h.Take(b);

  struct Case {
    const char* what;
    std::uint64_t sender;
    int view;
    Target target;
    int toActor;
    bool allowed;
  } cases[] = {
      {"owner to others", b, 2001, Target::Others, 0, true},
      {"master through an active owner's view", a, 2001, Target::All, 0, false},
      {"master answering the view's owner", a, 2001, Target::Actor, 2, true},
      {"master for an inactive owner", a, 3001, Target::All, 0, true},
      {"non-master for an inactive owner", b, 3001, Target::All, 0, false},
      {"unknown view", a, 9001, Target::All, 0, false},
  };
  for (const auto& k : cases) {
    h.Take(a), h.Take(b);
    h.Rpc(k.sender, k.view, "RpcX", k.target, k.toActor);
    auto got = h.Take(k.sender);
    // An empty queue counts as accepted, because a call to the others sends nothing back to its
    // sender. The table therefore checks permission, not delivery.
    bool refused = !got.empty() && got.front().at("t").as_string() == "error";
    EXPECT_EQ(!refused, k.allowed) << k.what;
  }
  // A call through someone else's view by a plain member.
  auto d = h.Login("davi");
  h.Join(d, "mesa");
  h.Take(d);
  h.Rpc(d, 2001, "RpcX", Target::All);
  EXPECT_EQ(Code(h.First(d, "error")), "not_allowed");
}

// Bia, actor 2, makes four calls in a row; ana is the master and caio is actor 3. Comparing whole
// lists checks who receives each call and that the sending order is kept.
TEST(RoomManagerTest, RemoteCallTargetsReachTheRightMembersInOrder) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), c = h.Login("caio");
  h.Create(a, "mesa", Options(4));
  h.Join(b, "mesa");
  h.Join(c, "mesa");
  h.Spawn(b, 2001, "Seat");
  h.Take(a), h.Take(b), h.Take(c);
  h.Rpc(b, 2001, "ToAll", Target::All);
  h.Rpc(b, 2001, "ToOthers", Target::Others);
  h.Rpc(b, 2001, "ToMaster", Target::Master);
  h.Rpc(b, 2001, "ToCaio", Target::Actor, 3);
  // Reading empties the queue, so this can be used once per member. It also checks that each call
  // is stamped with the real sender, actor 2.
  auto methods = [&](std::uint64_t id) {
    std::vector<std::string> out;
    for (const auto& m : h.Take(id)) {
      EXPECT_EQ(m.at("from").as_int64(), 2);
      out.emplace_back(m.at("m").as_string());
    }
    return out;
  };
  EXPECT_EQ(methods(a), (Types{"ToAll", "ToOthers", "ToMaster"}));
  // "All" includes the sender, which is why bia gets her own ToAll and none of the other three.
  EXPECT_EQ(methods(b), (Types{"ToAll"}));
  EXPECT_EQ(methods(c), (Types{"ToAll", "ToOthers", "ToCaio"}));
}

TEST(RoomManagerTest, OwnershipMovesByTheOwnerAndTheMasterTakesOnlyWhatNoActivePlayerOwns) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), c = h.Login("caio");
  h.Create(a, "mesa", Options(4, 5000, 0, true));
  h.Join(b, "mesa");
  h.Join(c, "mesa");
  h.Spawn(b, 2001, "Seat");
  h.Spawn(c, 3001, "Seat");
  // True means the first thing the sender hears back is the ownership change. An error and plain
  // silence both give false.
  auto own = [&](std::uint64_t sender, int view, int to) {
    h.Take(sender);
    ClientMessage m;
    m.op = ClientOp::Own;
    m.view = view;
    m.toActor = to;
    h.Send(sender, m);
    auto got = h.Take(sender);
    return !got.empty() && got.front().at("t").as_string() == "owner";
  };
  // Finds the object by its place in creation order: 2001 was spawned first and is at 0, and any
  // other number is read as the one at 1. Spawning in another order, or removing an object, would
  // break it.
  auto owner = [&](int view) { return h.manager.FindRoom("mesa")->objects[view == 2001 ? 0 : 1].owner; };
  EXPECT_FALSE(own(c, 2001, 3));  // grabbing it
  EXPECT_FALSE(own(c, 2001, 1));  // handing someone else's seat to the master
  EXPECT_FALSE(own(a, 2001, 1));  // the master taking an active player's seat
  EXPECT_EQ(owner(2001), 2);
  EXPECT_TRUE(own(b, 2001, 3));  // the owner gives it away
  EXPECT_EQ(owner(2001), 3);

  // Caio owns 3001 from the start and 2001 since bia gave it to him, so one cut puts both in the
  // same state.
  h.Cut(c);  // both seats now have an inactive owner
  EXPECT_FALSE(own(b, 3001, 2));  // not to the master
  EXPECT_TRUE(own(b, 3001, 1));   // any member hands a gone player's seat to the master
  EXPECT_EQ(owner(3001), 1);
  EXPECT_FALSE(own(a, 3001, 1));  // the master's own request after it: nothing to move, no error
  EXPECT_TRUE(h.Types(a).empty());
  EXPECT_EQ(owner(3001), 1);
  // At the end of the 5000 ms caio is removed and 2001, kept by the option, drops to owner 0. 3001
  // had already moved to the master and is not affected.
  h.Advance(5000);  // caio is gone: 2001 has no owner
  EXPECT_EQ(owner(2001), 0);
  // A view without an owner is the other case in which the master may take it for itself.
  EXPECT_TRUE(own(a, 2001, 1));
}

// Runs once for each value of the option. Views are spawned as 2001, 1001, 2002, so a list sorted
// by number would not pass for creation order.
TEST(RoomManagerTest, LateJoinerGetsObjectsInCreationOrderAndLeaverObjectsFollowTheOption) {
  for (bool keep : {false, true}) {
    RoomHarness h;
    auto a = h.Login("ana"), b = h.Login("bia"), c = h.Login("caio");
    h.Create(a, "mesa", Options(4, 0, 0, keep));
    h.Join(b, "mesa");
    h.Spawn(b, 2001, "Seat", {Value(7), Value("bia"), Value()});
    h.Spawn(a, 1001, "Seat");
    h.Spawn(b, 2002, "Bot");
    h.Spawn(b, 2002, "Dup");
    EXPECT_EQ(Code(h.First(b, "error")), "view_taken");
    // Ana is actor 1 and asks for a number beside those bia, actor 2, has been using; it is free,
    // yet refused as not hers to use.
    h.Spawn(a, 2003, "Forged");
    EXPECT_EQ(Code(h.First(a, "error")), "bad_view");

    h.Join(c, "mesa");
    std::vector<int> views;
    auto joined = h.First(c, "joined");
    for (const auto& o : joined.at("objects").as_array()) views.push_back(static_cast<int>(o.at("view").as_int64()));
    EXPECT_EQ(views, (std::vector<int>{2001, 1001, 2002})) << keep;
    auto data = ArrayFromJson(joined.at("objects").as_array()[0].at("data"));
    // The pointer-like result is tested before it is dereferenced below; malformed data ends the
    // test here.
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (ValueArray{Value(7), Value("bia"), Value()}));

    h.Leave(b);
    const Room* room = h.manager.FindRoom("mesa");
    // Bia made two of the three objects. Without the option they leave with her and just ana's
    // 1001 remains; with it all three stay.
    EXPECT_EQ(room->objects.size(), keep ? 3u : 1u);
    if (keep) {
      EXPECT_EQ(room->objects[0].owner, 0);
    }
  }
}

TEST(RoomManagerTest, PropertiesReachEveryoneStampedAndTheLobbySeesOnlyItsKeys) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia"), watcher = h.Login("vera");
  ClientMessage lobby;
  lobby.op = ClientOp::LobbyJoin;
  h.Send(watcher, lobby);
  EXPECT_EQ(h.Types(watcher), (Types{"lobby.joined", "rooms"}));

  RoomOptions o = Options(4);
  o.customProperties = {{"modalidade", Value(1)}, {"secret", Value("x")}};
  // A lobby key may be named before it has a value: CurrentPlayers is set by a later update and
  // then appears in the list.
  o.lobbyProperties = {"modalidade", "CurrentPlayers"};
  h.Create(a, "mesa", o);
  h.Join(b, "mesa");
  h.Take(a), h.Take(b);

  ClientMessage props;
  props.op = ClientOp::Props;
  // A null value deletes the key, so this one message both adds CurrentPlayers and removes
  // "secret".
  props.properties = {{"CurrentPlayers", Value(2)}, {"secret", Value()}};
  h.Send(b, props);
  // The sender gets the update back as well, stamped with its actor, and the null for the deleted
  // key is passed on as it was sent.
  for (auto id : {a, b}) {
    auto m = h.First(id, "props");
    EXPECT_EQ(m.at("by").as_int64(), 2);
    EXPECT_EQ(*MapFromJson(m.at("set")), props.properties);
  }
  EXPECT_EQ(h.manager.FindRoom("mesa")->options.customProperties.count("secret"), 0u);

  h.Advance(50);  // room-list changes go out in batches
  auto list = h.First(watcher, "rooms");
  ASSERT_EQ(list.at("rooms").as_array().size(), 1u);
  auto entry = list.at("rooms").as_array()[0].as_object();
  EXPECT_EQ(entry.at("players").as_int64(), 2);
  EXPECT_EQ(*MapFromJson(entry.at("props")), (ValueMap{{"modalidade", Value(1)}, {"CurrentPlayers", Value(2)}}));

  // A player's own properties are stamped the same way; another's are refused.
  props.actor = 2;
  props.properties = {{"avatar", Value(12)}};
  h.Send(b, props);
  EXPECT_EQ(h.First(a, "props").at("actor").as_int64(), 2);
  EXPECT_EQ(h.manager.FindRoom("mesa")->members.at(2).properties.at("avatar"), Value(12));
  props.actor = 1;
  h.Send(b, props);
  EXPECT_EQ(Code(h.First(b, "error")), "not_allowed");
  // A refused write must not reach the others or change the stored member, so both are checked.
  EXPECT_TRUE(h.Types(a).empty());
  EXPECT_EQ(h.manager.FindRoom("mesa")->members.at(1).properties.count("avatar"), 0u);
}

// A guarded key is either an exact name or a prefix ending in a star. "serverPos*" covers
// serverPos2001, while "totalBid" does not cover totalBids.
TEST(RoomManagerTest, MasterOnlyKeysAreRefusedFromEveryoneButTheMaster) {
  RoomHarness h;
  auto a = h.Login("ana"), b = h.Login("bia");
  RoomOptions o = Options(4);
  o.customProperties = {{"CurrentPlayers", Value(0)}, {"nicknames", Value("ana")}};
  o.masterKeys = {"serverPos*", "GameStarted", "totalBid", "CurrentPlayers", "nicknames", "oitava_0*"};
  h.Create(a, "mesa", o);
  auto joined = h.First(a, "joined");
  EXPECT_EQ(joined.at("room").at("masterKeys").as_array().size(), 6u);
  h.Join(b, "mesa");
  h.Take(a), h.Take(b);

  // Sends one update and returns a single word for its outcome: the error code, the type of the
  // first reply, or "nothing" if none came. The queue is emptied first so that an earlier
  // broadcast is not taken for the answer.
  auto write = [&](std::uint64_t sender, ValueMap set) {
    h.Take(sender);
    ClientMessage m;
    m.op = ClientOp::Props;
    m.properties = std::move(set);
    h.Send(sender, m);
    auto got = h.Take(sender);
    if (got.empty()) return std::string("nothing");
    if (got.front().at("t").as_string() == "error") return std::string(got.front().at("code").as_string());
    return std::string(got.front().at("t").as_string());
  };
  struct Case {
    const char* what;
    std::uint64_t sender;
    ValueMap set;
    const char* answer;
  };
  // The rows share one room and run in order, so accepted writes remain for the checks after the
  // loop. An update with one guarded key is refused whole, even when its other keys are free.
  const std::vector<Case> cases{
      {"a seat position from a member", b, {{"serverPos2001", Value(1)}}, "not_allowed"},
      {"the pot from a member", b, {{"totalBid", Value(100000)}}, "not_allowed"},
      {"deleting a guarded key", b, {{"nicknames", Value()}}, "not_allowed"},
      {"a guarded key hidden among free ones", b, {{"levelBackground", Value(2)}, {"GameStarted", Value(true)}},
       "not_allowed"},
      {"a cup slot by prefix", b, {{"oitava_03", Value(7)}}, "not_allowed"},
      {"a key that only starts like a guarded one", b, {{"totalBids", Value(1)}}, "props"},
      {"a free key from a member", b, {{"levelBackground", Value(3)}}, "props"},
      {"the master writes them all", a, {{"serverPos2001", Value(1)}, {"totalBid", Value(200)}}, "props"},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.sender, c.set), c.answer) << c.what;
  const auto& props = h.manager.FindRoom("mesa")->options.customProperties;
  EXPECT_EQ(props.at("totalBid"), Value(200));
  EXPECT_EQ(props.at("nicknames"), Value("ana"));
  EXPECT_EQ(props.count("GameStarted"), 0u);
  EXPECT_EQ(props.at("levelBackground"), Value(3));  // the refused update changed nothing

  // When the master leaves, the next master holds the keys.
  h.Leave(a);
  h.Take(b);
  // The right follows the role, not the account: the same member was refused this key before ana
  // left.
  EXPECT_EQ(write(b, {{"GameStarted", Value(true)}}), "props");

  // Bad declarations are refused at creation.
  for (std::vector<std::string> bad : {std::vector<std::string>{""}, {"a*b"}, {std::string(65, 'k')}}) {
    auto c = h.Login("caio");
    RoomOptions badOptions = Options(2);
    badOptions.masterKeys = bad;
    h.Create(c, "", badOptions);
    EXPECT_EQ(Code(h.First(c, "error")), "bad_options");
  }
}

TEST(RoomManagerTest, TheNicknameIsTheTicketsDisplayName) {
  RoomHarness h;
  auto a = h.Open();
  ClientMessage hello;
  hello.op = ClientOp::Hello;
  hello.ticket = TestTicket("ana", RoomHarness::kSecret);  // display name "ana"
  // The hello carries a nickname too, but the ticket's name wins without an error; the later Nick
  // message with a foreign name is refused.
  hello.nick = "Impostor";
  h.Send(a, hello);
  EXPECT_EQ(h.First(a, "welcome").at("nick").as_string(), "ana");
  ClientMessage nick;
  nick.op = ClientOp::Nick;
  nick.nick = "Impostor";
  h.Send(a, nick);
  EXPECT_EQ(Code(h.First(a, "error")), "not_allowed");
  nick.nick = "ana";
  h.Send(a, nick);
  // Asking for the name one already has is accepted, so a client may repeat it harmlessly.
  EXPECT_TRUE(h.First(a, "error").empty());
}

TEST(RoomManagerTest, JoinRandomHonoursTheFilterAndSkipsFullOrClosedRooms) {
  RoomHarness h;
  // Each room gets an owner account of its own, which stays inside and so takes one seat.
  auto make = [&](const std::string& name, int variant, int max) {
    auto id = h.Login("owner-" + name);
    RoomOptions o = Options(max);
    o.customProperties = {{"modalidade", Value(variant)}};
    h.Create(id, name, o);
    return id;
  };
  make("p1", 1, 2);
  make("p2", 2, 2);
  auto full = h.Login("x");
  h.Join(full, "p1");  // p1 is now full
  auto seeker = h.Login("seeker");
  ClientMessage m;
  m.op = ClientOp::JoinRandom;
  m.filter = {{"modalidade", Value(1)}};
  h.Send(seeker, m);
  // Only p1 has the value 1, and its two seats are held by its owner and x. The search must fail
  // and not settle for p2, which has space but the wrong value.
  EXPECT_EQ(Code(h.First(seeker, "error")), "no_match");
  m.filter = {{"modalidade", Value(2)}};
  h.Send(seeker, m);
  EXPECT_EQ(h.First(seeker, "joined").at("room").at("name").as_string(), "p2");
}

TEST(RoomManagerTest, LimitsAnswerWithErrorsAndFloodersAreCut) {
  RoomLimits limits;
  limits.maxRooms = 1;
  limits.maxMessageBytes = 256;
  limits.messagesPerSecond = 10;
  limits.messageBurst = 5;
  RoomHarness h(limits);
  auto a = h.Login("ana"), b = h.Login("bia");
  h.Advance(1000);
  h.Create(a, "one", Options(2));
  h.Create(b, "two", Options(2));
  EXPECT_EQ(Code(h.First(b, "error")), "limit_rooms");
  // 300 bytes against a limit of 256. Spaces are not valid JSON, yet the answer is about the size,
  // so the length is judged before the content.
  h.Raw(b, std::string(300, ' '));
  EXPECT_EQ(Code(h.First(b, "error")), "too_large");
  h.Advance(1000);
  int limited = 0;
  // The clock stands still during the loop, so no allowance is earned back: 200 pings against a
  // burst of 5 first bring errors and then the cut.
  for (int i = 0; i < 200; ++i) {
    ClientMessage ping;
    ping.op = ClientOp::Ping;
    h.Send(b, ping);
    for (const auto& m : h.Take(b))
      if (m.at("t").as_string() == "error" && Code(m) == "rate_limited") ++limited;
  }
  // The exact number of warnings before the cut is left open; there just has to be at least one.
  EXPECT_GE(limited, 1);
  EXPECT_EQ(h.closed.count(b), 1u);
  EXPECT_EQ(h.closed.count(a), 0u);
}

// Hundreds of rooms, each showing the lobby all it may: a lobby join gets a
// first page within the message limit, newest first, with the count of all,
// and it is rendered off the rooms' lock (the manager hands out a query).
TEST(RoomManagerTest, ALobbyOfHundredsOfLargeRoomsGetsABoundedFirstPageBuiltOffTheLock) {
  // The account and rate limits are raised so that one host can make all the rooms. The long
  // values alone come to 300 * 15 * 240 = 1,080,000 characters, well under the 16 MiB allowed
  // here.
  RoomLimits limits;
  limits.maxRoomsPerAccount = 1000;
  limits.maxAccountBytes = 16u << 20;
  limits.messageBurst = 1e6;
  RoomHarness h(limits);
  auto host = h.Login("host");
  for (int i = 0; i < 300; ++i) {
    // The five-minute empty time keeps each room alive after the host leaves it to make the next.
    RoomOptions o = Options(4, 0, 5 * 60 * 1000);
    o.customProperties = {{"modalidade", Value(i % 3 + 1)}};
    o.lobbyProperties = {"modalidade"};
    for (int k = 0; k < 15; ++k) {
      std::string key = "p" + std::to_string(k);
      o.customProperties[key] = Value(std::string(240, 'a' + k));
      o.lobbyProperties.push_back(key);
    }
    h.Create(host, "r" + std::to_string(i), o);
    h.Leave(host);
  }
  h.Take(host);
  h.Advance(50);

  auto watcher = h.Login("vera");
  ClientMessage lobby;
  lobby.op = ClientOp::LobbyJoin;
  Outbox out;
  // Calls the manager directly instead of through the harness, because the test needs to see the
  // outgoing entry before it is turned into text.
  h.manager.Receive(watcher, ClientCodec::Encode(lobby), false, h.now, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(out[1].frame);  // not built under the lock
  ASSERT_TRUE(out[1].list);
  // Rendering is a separate step on the query object, which a caller can do after letting go of
  // the lock.
  auto frame = out[1].list->Render();
  EXPECT_LE(frame->size(), limits.maxListBytes);
  auto page = boost::json::parse(*frame).as_object();
  EXPECT_EQ(page.at("total").as_int64(), 300);
  const auto& rooms = page.at("rooms").as_array();
  ASSERT_FALSE(rooms.empty());
  EXPECT_LE(rooms.size(), limits.maxListRooms);
  EXPECT_EQ(rooms[0].at("name").as_string(), "r299");
  EXPECT_EQ(rooms[1].at("name").as_string(), "r298");

  // A filter and a smaller page; the count is of what matches.
  lobby.filter = {{"modalidade", Value(2)}};
  // Joining the lobby again replaces the filter and page size. Value 2 belongs to rooms with i % 3
  // == 1, from r1 to r298, which makes 100; the newest three are r298, r295 and r292.
  lobby.listLimit = 3;
  h.Send(watcher, lobby);
  auto filtered = h.First(watcher, "rooms");
  EXPECT_EQ(filtered.at("total").as_int64(), 100);
  std::vector<std::string> names;
  for (const auto& r : filtered.at("rooms").as_array()) names.emplace_back(r.at("name").as_string());
  EXPECT_EQ(names, (Types{"r298", "r295", "r292"}));

  // Another room of the filter: one fresh list at the next refresh, none when nothing changed.
  RoomOptions o = Options(4);
  o.customProperties = {{"modalidade", Value(2)}};
  o.lobbyProperties = {"modalidade"};
  h.Create(host, "novo", o);
  h.Advance(limits.lobbyRefreshMs);
  auto fresh = h.First(watcher, "rooms");
  EXPECT_EQ(fresh.at("total").as_int64(), 101);
  EXPECT_EQ(fresh.at("rooms").as_array()[0].at("name").as_string(), "novo");
  // A refresh with no change in between must stay silent, or idle watchers would be sent the same
  // list again and again.
  h.Advance(limits.lobbyRefreshMs);
  EXPECT_TRUE(h.Types(watcher).empty());
}

TEST(RoomManagerTest, LobbyVisibleValuesHaveASizeLimitOfTheirOwn) {
  RoomHarness h;
  auto a = h.Login("ana");
  RoomOptions o = Options(4);
  o.lobbyProperties = {"player"};
  o.customProperties = {{"player", Value(std::string(300, 'x'))}};
  h.Create(a, "mesa", o);
  EXPECT_EQ(Code(h.First(a, "error")), "limit_lobby_value");
  o.customProperties = {{"player", Value("Zé")}, {"hidden", Value(std::string(2000, 'x'))}};
  // Using the same name again also shows that the refused creation left no room behind.
  h.Create(a, "mesa", o);  // a large value the lobby does not see is fine
  EXPECT_EQ(h.Types(a), Types{"joined"});
  ClientMessage props;
  props.op = ClientOp::Props;
  props.properties = {{"player", Value(std::string(300, 'x'))}};
  h.Send(a, props);
  // The limit holds for later updates as well as at creation, and the stored value stays as it
  // was.
  EXPECT_EQ(Code(h.First(a, "error")), "limit_lobby_value");
  EXPECT_EQ(h.manager.FindRoom("mesa")->options.customProperties.at("player"), Value("Zé"));
}

// One account making rooms that linger after it leaves, and kept objects in
// other rooms: refused at its caps, and what the server holds stays bounded.
TEST(RoomManagerTest, ARetentionAttackByOneAccountIsRefusedAtItsCaps) {
  RoomLimits limits;
  limits.maxRoomsPerAccount = 3;
  // The three lingering rooms hold at least 6000 of the account's 8192 bytes, so at most four of
  // the 500-character objects below can fit. The account's cap is thus reached before the room's
  // own 4096.
  limits.maxRoomBytes = 4096;
  limits.maxAccountBytes = 8192;
  RoomHarness h(limits);
  auto attacker = h.Login("eve");
  std::vector<std::string> codes;
  for (int i = 0; i < 5; ++i) {
    RoomOptions o = Options(4, 0, 5 * 60 * 1000, true);
    o.customProperties = {{"junk", Value(std::string(2000, 'x'))}};
    h.Create(attacker, "linger" + std::to_string(i), o);
    auto got = h.Take(attacker);
    codes.push_back(got.front().at("t").as_string() == "joined" ? "joined" : Code(got.front()));
    h.Leave(attacker);
    h.Take(attacker);
  }
  // Rooms count against the account that made them even after it has left, so the fourth is
  // refused although eve sits in none.
  EXPECT_EQ(codes, (Types{"joined", "joined", "joined", "limit_account_rooms", "limit_account_rooms"}));

  // Objects it leaves behind in someone else's room count against it too.
  auto host = h.Login("host");
  h.Create(host, "mesa", Options(4, 0, 0, true));
  h.Join(attacker, "mesa");
  h.Take(attacker);
  int spawned = 0;
  std::string refusal;
  // The bound of 20 ends the loop if no refusal ever comes; the check on the refusal then fails
  // instead of the test hanging.
  for (int n = 1; n <= 20 && refusal.empty(); ++n) {
    h.Spawn(attacker, 2000 + n, "Seat", {Value(std::string(500, 'y'))});
    auto got = h.Take(attacker);
    if (!got.empty() && got.front().at("t").as_string() == "error") refusal = Code(got.front());
    else ++spawned;
  }
  EXPECT_EQ(refusal, "limit_account_bytes");
  EXPECT_GT(spawned, 0);
  h.Leave(attacker);
  h.Take(attacker);
  // The objects stay because this room keeps them, and the count shows that the refused spawn
  // added nothing.
  EXPECT_EQ(h.manager.FindRoom("mesa")->objects.size(), static_cast<std::size_t>(spawned));
  EXPECT_LE(h.manager.Stats().bytes, limits.maxAccountBytes + limits.maxRoomBytes);  // eve's, and host's room

  // When its rooms have lived out their time it may make rooms again.
  h.Advance(5 * 60 * 1000);
  RoomOptions o = Options(4);
  h.Create(attacker, "again", o);
  EXPECT_EQ(h.Types(attacker), Types{"joined"});
}

TEST(RoomManagerTest, ByteBudgetsOfARoomAndOfTheServerAnswerWithTheirErrors) {
  RoomLimits limits;
  limits.maxRoomBytes = 4000;
  limits.maxTotalBytes = 5000;
  RoomHarness h(limits);
  auto a = h.Login("ana"), b = h.Login("bia");
  h.Create(a, "one", Options(4));
  h.Create(b, "two", Options(4));
  ClientMessage props;
  props.op = ClientOp::Props;
  // Reports "ok", "none" or the error code. The shared message has its properties replaced on each
  // call, so a write carries one key.
  auto write = [&](std::uint64_t id, const std::string& key, std::size_t size) {
    props.properties = {{key, Value(std::string(size, 'z'))}};
    h.Take(id);
    h.Send(id, props);
    auto got = h.Take(id);
    return got.empty() ? std::string("none") : got.front().at("t").as_string() == "error" ? Code(got.front()) : "ok";
  };
  // 3500 fits the room's 4000, and 600 more would make 4100. Replacing k1 with 2000 then passes
  // only because the old 3500 is given back.
  EXPECT_EQ(write(a, "k1", 3500), "ok");
  EXPECT_EQ(write(a, "k2", 600), "limit_room_bytes");
  EXPECT_EQ(write(a, "k1", 2000), "ok");  // replacing a value books only the difference
  EXPECT_EQ(write(b, "k1", 2000), "ok");
  // Bia's room would hold about 3000, under its own cap, but the values of both rooms already add
  // up to 5000 before any overhead, so the server's budget refuses. With ana's k1 cut to 10 the
  // sum is about 3010 and the same write passes.
  EXPECT_EQ(write(b, "k2", 1000), "limit_server_bytes");
  EXPECT_EQ(write(a, "k1", 10), "ok");  // shrinking frees room for the others
  EXPECT_EQ(write(b, "k2", 1000), "ok");
  EXPECT_LE(h.manager.Stats().bytes, limits.maxTotalBytes);
}

}  // namespace
}  // namespace rooms
