// Makes the texts of the distribution from their sources (UTF-8, written for
// 80 columns): README and KVN.MAN as DOS text (code page 437, CR LF), the
// same as Linux text (UTF-8, LF) for the package's documentation, and the
// man page kvn(1) from the same source as KVN.MAN.
//
//   make_texts dos SOURCE OUTPUT DOSVERSION
//   make_texts text SOURCE OUTPUT DOSVERSION
//   make_texts man SOURCE OUTPUT DOSVERSION DATE VERSION
//
// In a source, "# Title" starts a section, a line indented by two blanks is
// shown as it stands (tables, examples), other lines run together into
// paragraphs, and a line "@KEYS@" stands for the table of both key sets,
// made from the command registry so that it says what the program does.
// "@VERSION@" is the version as the programs show it (1.00). A line "@dos"
// starts lines only for the texts of the disk (and their Linux copies), a
// line "@man" lines only for the man page, and "@all" lines for all of
// them again. In the man page a title in capitals ("# FILES") is a section
// of its own; the other titles are parts of its DESCRIPTION.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_registry.h"
#include "pc/video/cp437.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string KeyList(const kvn::KeyList& keys) {
  std::string out;
  for (uint16_t key : keys) {
    if (!out.empty()) out += ", ";
    out += kvn::KeyName(key);
  }
  return out;
}

std::string Where(uint8_t panes) {
  switch (panes) {
    case kvn::pane::kFile: return "file";
    case kvn::pane::kTree: return "tree";
    default: return "both";
  }
}

std::string Pad(std::string text, size_t width) {
  // Widths count characters, not UTF-8 bytes.
  size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  if (chars < width) text.append(width - chars, ' ');
  return text;
}

// Words wrapped into `width` columns, each line after the first indented.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string line;
  for (std::string word; words >> word;) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The key table as verbatim lines (each starting with two blanks), at most
// `width` characters long: 78 in the DOS text, less in the man page, which
// indents it.
size_t gTableWidth = 78;

std::vector<std::string> KeyTable() {
  constexpr size_t kAlt = 19, kPlain = 19, kWhere = 6;
  std::vector<std::string> out;
  out.push_back("  " + Pad("ALT set", kAlt) + Pad("KEY set", kPlain) + Pad("Where", kWhere) + "What it does");
  out.push_back("  " + std::string(gTableWidth - 2, '-'));
  for (const kvn::CommandInfo& c : kvn::Commands()) {
    if (c.altKeys.count == 0 && c.plainKeys.count == 0) continue;
    std::string does(c.does);
    if (c.built == kvn::pane::kNone) {
      does += " (not built yet)";
    } else if (c.built != c.panes) {
      does += std::string(" (") + (c.built == kvn::pane::kFile ? "file pane" : "tree") + " only so far)";
    }
    const std::string lead =
        "  " + Pad(KeyList(c.altKeys), kAlt) + Pad(KeyList(c.plainKeys), kPlain) + Pad(Where(c.panes), kWhere);
    const std::vector<std::string> wrapped = Wrap(does, gTableWidth - 2 - kAlt - kPlain - kWhere);
    for (size_t i = 0; i < wrapped.size(); ++i)
      out.push_back((i == 0 ? lead : std::string(2 + kAlt + kPlain + kWhere, ' ')) + wrapped[i]);
  }
  return out;
}

// The lines of the source meant for one kind of output, @VERSION@ filled in.
std::vector<std::string> Select(const std::vector<std::string>& source, bool forMan, const std::string& version) {
  std::vector<std::string> out;
  bool on = true;
  for (std::string line : source) {
    if (line == "@dos" || line == "@man" || line == "@all") {
      on = line == "@all" || (line == "@man") == forMan;
      continue;
    }
    if (!on) continue;
    for (size_t at; (at = line.find("@VERSION@")) != std::string::npos;) line.replace(at, 9, version);
    out.push_back(line);
  }
  return out;
}

bool AllCapitals(const std::string& title) {
  bool letter = false;
  for (unsigned char c : title) {
    if (c >= 'a' && c <= 'z') return false;
    letter = letter || (c >= 'A' && c <= 'Z');
  }
  return letter;
}

struct Block {
  enum Kind { Heading, Paragraph, Verbatim } kind;
  std::vector<std::string> lines;
};

std::vector<Block> Parse(const std::vector<std::string>& source) {
  std::vector<Block> blocks;
  auto add = [&](Block::Kind kind, const std::string& line) {
    if (blocks.empty() || blocks.back().kind != kind || kind == Block::Heading) blocks.push_back({kind, {}});
    blocks.back().lines.push_back(line);
  };
  bool broken = true;  // a blank line or a heading came last
  for (const std::string& line : source) {
    if (line == "@KEYS@") {
      for (const std::string& row : KeyTable()) add(Block::Verbatim, row);
      blocks.push_back({Block::Paragraph, {}});
      broken = true;
    } else if (line.rfind("# ", 0) == 0) {
      add(Block::Heading, line.substr(2));
      broken = true;
    } else if (line.empty()) {
      broken = true;
    } else if (line.rfind("  ", 0) == 0) {
      if (broken && !blocks.empty() && blocks.back().kind == Block::Verbatim) add(Block::Verbatim, "");
      add(Block::Verbatim, line);
      broken = false;
    } else {
      if (broken || blocks.empty() || blocks.back().kind != Block::Paragraph) blocks.push_back({Block::Paragraph, {}});
      blocks.back().lines.push_back(line);
      broken = false;
    }
  }
  std::erase_if(blocks, [](const Block& b) { return b.lines.empty(); });
  return blocks;
}

// UTF-8 into code page 437; a character it has no glyph for becomes '?'.
std::string ToCp437(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = uint8_t(utf8[i]);
    const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
    char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) ch = ch << 6 | (uint8_t(utf8[i + k]) & 0x3F);
    i += size_t(extra) + 1;
    uint8_t code = '?';
    if (ch < 0x80) {
      code = uint8_t(ch);
    } else if (!pc::UnicodeToCp437(ch, code)) {
      code = '?';
    }
    out += char(code);
  }
  return out;
}

std::string PlainText(const std::vector<Block>& blocks) {
  std::string text;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if (i) text += "\n";
    if (b.kind == Block::Heading) {
      std::string title = b.lines[0];
      text += title + "\n" + std::string(title.size(), '=') + "\n";
    } else {
      for (const std::string& line : b.lines) text += line + "\n";
    }
  }
  return text;
}

std::string DosText(const std::vector<Block>& blocks) {
  std::string dos;
  for (char c : ToCp437(PlainText(blocks))) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  return dos;
}

// Text for roff: a backslash as \e, a line starting with . or ' protected.
std::string Roff(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string ManPage(const std::vector<Block>& blocks, const std::string& date, const std::string& version) {
  std::string man = ".TH KVN 1 \"" + date + "\" \"Kestravolin " + version + "\" \"User Commands\"\n";
  man += ".SH NAME\nkvn \\- two-pane text-mode file manager\n";
  man += ".SH SYNOPSIS\n.B kvn\n.RI [ directory ]\n.br\n.B kvn \\-\\-help\n.br\n.B kvn \\-\\-version\n";
  bool first = true;
  for (const Block& b : blocks) {
    switch (b.kind) {
      case Block::Heading:
        if (first) {
          man += ".SH DESCRIPTION\n";
        } else if (AllCapitals(b.lines[0])) {
          man += ".SH " + Roff(b.lines[0]) + "\n";
        } else {
          man += ".SS " + Roff(b.lines[0]) + "\n";
        }
        first = false;
        break;
      case Block::Paragraph:
        man += ".PP\n";
        for (const std::string& line : b.lines) man += Roff(line) + "\n";
        break;
      case Block::Verbatim:
        // Tables as they stand, 4 columns less indented than the text.
        man += ".PP\n.nf\n.in -4n\n";
        for (const std::string& line : b.lines) man += Roff(line.substr(std::min<size_t>(2, line.size()))) + "\n";
        man += ".in\n.fi\n";
        break;
    }
  }
  return man;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!(((mode == "dos" || mode == "text") && argc == 5) || (mode == "man" && argc == 7))) {
    std::fprintf(stderr,
                 "usage: make_texts dos|text SOURCE OUTPUT DOSVERSION | "
                 "make_texts man SOURCE OUTPUT DOSVERSION DATE VERSION\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_texts: cannot read %s\n", argv[2]);
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  if (mode == "man") gTableWidth = 76;
  const std::vector<Block> blocks = Parse(Select(Lines(source.str()), mode == "man", argv[4]));
  std::ofstream out(argv[3], std::ios::binary);
  if (mode == "dos") {
    out << DosText(blocks);
  } else if (mode == "text") {
    out << PlainText(blocks);
  } else {
    out << ManPage(blocks, argv[5], argv[6]);
  }
  return out.good() ? 0 : 1;
}
