#pragma once
// The words every client of an online table shares: room and player
// property keys, event codes, the game stages announced to the room, the
// template of a seat proxy and the names of the remote calls, which travel
// as they are.

namespace truco {

// Announced with event code 1.
enum GameState : int {
  HandingCards = 0,
  Round = 1,
  PlayingCard = 2,
  EndRound = 3,
  Truco = 4,
  MaoOnze = 5,
  NewGame = 6,
};

namespace online {

inline constexpr int kEventGameStage = 1;
inline constexpr int kEventWorldCup = 2;

inline constexpr const char* kSeatTemplate = "PlayerBehaviourOnline";

// Room properties.
inline constexpr const char* kModalidade = "modalidade";
inline constexpr const char* kAvatar = "avatar";
inline constexpr const char* kAvatarUrl = "avatar_url";
inline constexpr const char* kMelhorDe = "melhorde";
inline constexpr const char* kPlayer = "player";
inline constexpr const char* kCurrentPlayers = "CurrentPlayers";
inline constexpr const char* kNicknames = "nicknames";
inline constexpr const char* kGameStarted = "GameStarted";
inline constexpr const char* kWorldCup = "worldcup";
inline constexpr const char* kWorldCupGame = "worldcupGame";
inline constexpr const char* kLevelBackground = "levelBackground";
inline constexpr const char* kServerPos = "serverPos";  // + view id
inline constexpr const char* kTotalBid = "totalBid";
// The match's id on the backend's ledger, written by the master once the
// table is full (stakes and the pot are booked under it).
inline constexpr const char* kMatchId = "matchId";
// A member's own property: its stake was taken for this match id.
inline constexpr const char* kStaked = "staked";

// Remote calls of a seat proxy.
inline constexpr const char* kRpcPlayCard = "RpcPlayCard";
inline constexpr const char* kRpcTruco = "RpcTruco";
inline constexpr const char* kRpcAnswerTruco = "RpcAnswerTruco";
inline constexpr const char* kRpcDecide11Hand = "RpcDecide11Hand";
inline constexpr const char* kRpcCorrer = "RpcCorrer";
inline constexpr const char* kRpcCobrir = "RpcCobrir";
inline constexpr const char* kRpcSignal = "RpcSignal";
inline constexpr const char* kRpcChatInline = "RpcChatInline";
inline constexpr const char* kRpcShuffleDeck = "RpcShuffleDeck";
inline constexpr const char* kRpcAssignBotTrucoRandom = "RpcAssignBotTrucoRandom";
inline constexpr const char* kRpcCheckBotsCards = "RpcCheckBotsCards";
inline constexpr const char* kRpcMyCards = "RpcMyCards";
inline constexpr const char* kRpcRodada = "RpcRodada";
inline constexpr const char* kRpcAskSyncGame = "RpcAskSyncGame";
// The person's answer to its bot partner's proposal to call (1 call, 0 not now).
inline constexpr const char* kRpcAnswerProposal = "RpcAnswerProposal";
// A client's digest of its state at a hand's end: (hand, hex).
inline constexpr const char* kRpcHandDigest = "RpcHandDigest";
// The master's answer to "RpcAskSyncGame": (state text, elapsed float, table text, seat).
inline constexpr const char* kRpcSyncGame = "RpcSyncGame";
// The master refuses to give a seat back: (reason).
inline constexpr const char* kRpcSyncRefused = "RpcSyncRefused";
// The master: the person of a taken-over seat plays it again from the next number: (seat, view).
inline constexpr const char* kRpcSeatBack = "RpcSeatBack";

}  // namespace online
}  // namespace truco
