#pragma once
// How strong the offline bots play, chosen in the setup panel and kept in the
// local store. NORMAL is the rule bots as they always were (and the default);
// FACIL plays looser (EasyBotRules), DIFICIL thinks (the search bot). Online
// tables always play NORMAL: every client must compute the same bot play.
// The values are stored.

namespace truco {

enum BotLevel : int { FACIL = 1, NORMAL = 2, DIFICIL = 3 };

// A stored value no level has reads as NORMAL.
inline BotLevel BotLevelOf(int stored) {
  return stored == FACIL || stored == DIFICIL ? BotLevel(stored) : NORMAL;
}

}  // namespace truco
