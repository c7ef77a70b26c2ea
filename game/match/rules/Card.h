#pragma once
// One playing card as a plain value, and the names of ranks and suits. The
// enum values are stored, sent and used in picture names, so they are fixed.
// The text form "TRES-COPAS" is a card's identity across clients and in logs.

#include <optional>
#include <string>
#include <string_view>

namespace truco {

enum NaipeEnum : int { OUROS = 0, ESPADAS = 1, COPAS = 2, PAUS = 3 };

// Ranks start at 1; OITO, NOVE and DEZ never reach a deck.
enum ValorDaCartaEnum : int {
  QUATRO = 1,
  CINCO = 2,
  SEIS = 3,
  SETE = 4,
  OITO = 5,
  NOVE = 6,
  DEZ = 7,
  DAMA = 8,
  VALETE = 9,
  REIS = 10,
  AS = 11,
  DOIS = 12,
  TRES = 13,
};

// Variants, equal to the match configuration's `modalidade`.
enum DeckType : int { PAULISTA_SUJO = 1, PAULISTA_LIMPO = 2, MINEIRO = 3 };

// Enumerator names; "" for a value outside the enumeration.
std::string_view NaipeName(int suit);
std::string_view ValorDaCartaName(int number);
std::string_view DeckTypeName(int deckType);

struct Card {
  ValorDaCartaEnum Number = QUATRO;
  NaipeEnum Suit = OUROS;
  int idPlayer = 0;     // seat number of the holder, 0 until dealt
  int value = 0;        // strength in the trick; 0 when covered
  int idCard = 0;       // deal pass that brought it to its holder (0..2)
  int teamWinning = 0;  // holder's team; on the trick record the winning team, 0 tied

  // "TRES-COPAS".
  std::string GetCardStr() const;
  // Same rank and suit, whatever the deal fields say.
  bool SameFace(const Card& other) const { return Number == other.Number && Suit == other.Suit; }
  bool operator==(const Card&) const = default;

  // Parses the text form; value is set to the rank. Nothing for bad text.
  static std::optional<Card> FromString(std::string_view text);
};

// Picture name of a card: "<rank>-<suit>", "13-2" for the three of hearts.
std::string CardPictureName(int number, int suit);
// Key under which a picture is indexed: its name lower-cased and trimmed.
std::string CardPictureKey(std::string_view pictureName);

}  // namespace truco
