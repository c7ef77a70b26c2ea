/*
 * Text is laid out in two passes. Spans are cut into word, space and newline tokens, which are
 * dealt out to lines by their summed widths; then each line's neighbouring tokens of one style are
 * joined into runs and placed from left to right. Lines hold pointers into the token list, so that
 * list must not change once filling starts.
 */
#include "platform/engine/render/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

enum class TokenKind { Word, Space, Newline };

struct Token {
  TokenKind kind;
  std::string text;
  size_t span;
};

// Cuts at span borders too, so a token has one style; two Word tokens in a row can therefore only
// come from different spans.
std::vector<Token> Tokenize(const std::vector<TextSpan>& spans) {
  std::vector<Token> tokens;
  for (size_t s = 0; s < spans.size(); ++s) {
    const std::string& t = spans[s].text;
    size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        tokens.push_back({TokenKind::Newline, "", s});
        ++i;
        continue;
      }
      bool space = t[i] == ' ' || t[i] == '\t';
      size_t j = i;
      while (j < t.size() && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == space)) ++j;
      tokens.push_back({space ? TokenKind::Space : TokenKind::Word, t.substr(i, j - i), s});
      i = j;
    }
  }
  return tokens;
}

}  // namespace

TextBlock LayoutText(const std::vector<TextSpan>& spans, const MeasureText& measure, float lineHeight,
                     float maxWidth) {
  std::vector<Token> tokens = Tokenize(spans);
  TextBlock block;
  block.lineHeight = lineHeight;

  // Lines as token ranges first, then runs are measured per line.
  std::vector<std::vector<const Token*>> lines(1);
  float x = 0;
  bool wrapped = false;  // the current line began at a wrap point
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& tok = tokens[i];
    if (tok.kind == TokenKind::Newline) {
      // A newline opens a line even at the end of the text: "a\n" gives two lines, and empty text
      // gives one.
      lines.emplace_back();
      x = 0;
      wrapped = false;
      continue;
    }
    // Words glued across spans ("<b>Tru</b>co") wrap as one.
    float w = measure(tok.text, spans[tok.span].bold);
    size_t glued = i;
    while (tok.kind == TokenKind::Word && glued + 1 < tokens.size() && tokens[glued + 1].kind == TokenKind::Word) {
      ++glued;
      w += measure(tokens[glued].text, spans[tokens[glued].span].bold);
    }
    bool lineEmpty = lines.back().empty();
    // A word too wide for an empty line is left to overflow it, since words are never split. With
    // maxWidth 100, x 70 and w 31 the sum 101 passes 100.5 and wraps.
    if (tok.kind == TokenKind::Word && maxWidth > 0 && !lineEmpty && x + w > maxWidth + 0.5f) {
      while (!lines.back().empty() && lines.back().back()->kind == TokenKind::Space) lines.back().pop_back();
      lines.emplace_back();
      x = 0;
      wrapped = true;
    }
    if (tok.kind == TokenKind::Space && wrapped && lines.back().empty()) continue;
    for (size_t k = i; k <= glued; ++k) lines.back().push_back(&tokens[k]);
    x += w;
    i = glued;
  }

  for (auto& tokensOfLine : lines) {
    TextLine line;
    for (const Token* tok : tokensOfLine) {
      const TextSpan& span = spans[tok->span];
      if (!line.runs.empty() && line.runs.back().color == span.color && line.runs.back().bold == span.bold) {
        line.runs.back().text += tok->text;
      } else {
        line.runs.push_back({tok->text, span.color, span.bold, 0, 0});
      }
    }
    float cx = 0;
    for (auto& run : line.runs) {
      run.x = cx;
      // Measured again on the joined text, whose width can differ from the sum of its pieces, for
      // example through kerning.
      run.width = measure(run.text, run.bold);
      cx += run.width;
    }
    line.width = cx;
    block.width = std::max(block.width, line.width);
    block.lines.push_back(std::move(line));
  }
  return block;
}

}  // namespace engine
