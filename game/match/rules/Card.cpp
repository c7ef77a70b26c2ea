/*
 * Converts ranks, suits and variants between their numbers and their names. The name tables are
 * indexed by enum value and serve both directions: the name functions look up by index, and
 * FromString scans the same tables for a match. GetCardStr and FromString therefore undo each
 * other for rank and suit, while the holder, deal pass and team are not part of the text.
 */
#include "game/match/rules/Card.h"

#include <array>

namespace truco {

namespace {

constexpr std::array<std::string_view, 4> kNaipeNames = {"OUROS", "ESPADAS", "COPAS", "PAUS"};
// The empty entry at 0 keeps index equal to rank, since ranks start at 1: index 13 is TRES.
constexpr std::array<std::string_view, 14> kValorNames = {
    "", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE", "DEZ", "DAMA", "VALETE", "REIS", "AS", "DOIS", "TRES"};
constexpr std::array<std::string_view, 4> kDeckTypeNames = {"", "PAULISTA_SUJO", "PAULISTA_LIMPO", "MINEIRO"};

}  // namespace

std::string_view NaipeName(int suit) {
  return suit >= 0 && suit < int(kNaipeNames.size()) ? kNaipeNames[suit] : std::string_view();
}

std::string_view ValorDaCartaName(int number) {
  return number >= 1 && number < int(kValorNames.size()) ? kValorNames[number] : std::string_view();
}

std::string_view DeckTypeName(int deckType) {
  return deckType >= 1 && deckType < int(kDeckTypeNames.size()) ? kDeckTypeNames[deckType] : std::string_view();
}

std::string Card::GetCardStr() const {
  // A rank or suit out of range leaves its side of the dash empty, and FromString turns such text
  // down.
  std::string text(ValorDaCartaName(Number));
  text += '-';
  text += NaipeName(Suit);
  return text;
}

std::optional<Card> Card::FromString(std::string_view text) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view rank = text.substr(0, dash);
  const std::string_view suit = text.substr(dash + 1);
  Card card;
  bool rankFound = false, suitFound = false;
  // Starting at 1 keeps the empty filler name from matching text such as "-COPAS".
  for (int v = 1; v < int(kValorNames.size()); ++v) {
    if (kValorNames[v] == rank) {
      card.Number = ValorDaCartaEnum(v);
      rankFound = true;
    }
  }
  for (int s = 0; s < int(kNaipeNames.size()); ++s) {
    if (kNaipeNames[s] == suit) {
      card.Suit = NaipeEnum(s);
      suitFound = true;
    }
  }
  if (!rankFound || !suitFound) return std::nullopt;
  // The text carries no turned card, so a manilha's higher strength cannot be known here.
  card.value = card.Number;
  return card;
}

std::string CardPictureName(int number, int suit) { return std::to_string(number) + "-" + std::to_string(suit); }

std::string CardPictureKey(std::string_view pictureName) {
  const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
  size_t begin = 0, end = pictureName.size();
  while (begin < end && isSpace(pictureName[begin])) ++begin;
  while (end > begin && isSpace(pictureName[end - 1])) --end;
  std::string key(pictureName.substr(begin, end - begin));
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  }
  return key;
}

}  // namespace truco
