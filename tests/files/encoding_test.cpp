// One decoder for every text file: each encoding a Windows or Linux program writes, through the
// filter file reader and the measurement reader alike, and never a control character of the
// file in a message, nor more than a short piece of it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/filter_file.h"
#include "files/response_file.h"
#include "files/text_encoding.h"
#include "files/text_lexer.h"

namespace {

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t u : text) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// Empty when text is valid UTF-8 holding no control character but the line ends of a message;
// else what is wrong.
std::string ControlIn(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t length = files::Utf8SequenceAt(text, i, c);
    if (length == 0) return "invalid UTF-8 at " + std::to_string(i);
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F))
      return "control character " + std::to_string(c) + " at " + std::to_string(i);
    i += length;
  }
  return {};
}

std::string Messages(const files::FilterList& list) {
  std::string all;
  if (list.error) all += params::Render(list.error->message) + '\n' + list.error->text + '\n';
  for (const params::Text& w : list.warnings)
    all += params::Render(w) + '\n';
  return all;
}

// The bytes 0x80-0x9F: Windows-1252 letters and signs, where Latin-1 has C1 controls.
std::string HighBytes() {
  std::string bytes;
  for (int b = 0x80; b <= 0x9F; ++b)
    bytes += static_cast<char>(b);
  return bytes;
}

TEST(TextDecoding, OnePolicyForEveryEncoding) {
  const std::u16string text = u"Fc 1 kHz \u20AC\u00E9\u4E2D";
  const std::string utf8 = Utf8(text);
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } const cases[] = {
      {"UTF-8", utf8, utf8},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, utf8},
      {"UTF-16 LE", Utf16(text, false), utf8},
      {"UTF-16 BE", Utf16(text, true), utf8},
      {"Windows-1252", "caf\xE9 \x80\x9B", "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\xBA"},
      // Not UTF-8 throughout, so Windows-1252, whose undefined bytes are no characters.
      {"Windows-1252 undefined bytes", "a\x81\x8D\x8F\x90\x9Dz",
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
      {"a truncated UTF-8 sequence is Windows-1252", "\xC3(", "\xC3\x83("},
      {"broken UTF-8 after its mark", "\xEF\xBB\xBFok\xC3(\xED\xA0\x80",
       "ok\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a lone UTF-16 surrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6),
       "\xEF\xBF\xBD"
       "A"},
      {"a UTF-16 pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"an odd byte after UTF-16", std::string("\xFF\xFE\x41\x00\x42", 5), "A\xEF\xBF\xBD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(files::DecodeText(c.bytes), c.text) << c.name;

  const std::string high = files::DecodeText(HighBytes());
  EXPECT_EQ(ControlIn(high), "") << high;
  EXPECT_NE(high.find("\xE2\x80\x9C"), std::string::npos);  // 0x93, a left double quote
}

// The same bad line in each encoding: it reaches the warnings or the refusal of both readers,
// shown, never with a control character of the file.
TEST(TextDecoding, NoControlCharacterOfAFileReachesAMessage) {
  // U+009B is the terminal's CSI, U+001B its ESC; Windows-1252 has 0x9B as a quote.
  const std::u16string bad = u"1\u009B\u001B[2J\u20AC";
  struct Encoding {
    const char* name;
    std::string (*encode)(std::u16string_view);
  } const encodings[] = {
      {"UTF-8", [](std::u16string_view t) { return Utf8(t); }},
      {"UTF-8 with a byte-order mark",
       [](std::u16string_view t) { return "\xEF\xBB\xBF" + Utf8(t); }},
      {"UTF-16 LE", [](std::u16string_view t) { return Utf16(t, false); }},
      {"UTF-16 BE", [](std::u16string_view t) { return Utf16(t, true); }},
      {"Windows-1252 with 0x80-0x9F",
       [](std::u16string_view t) {
         std::string s;
         for (char16_t u : t)
           s += u == u'\u009B' ? HighBytes() : u == u'\u20AC' ? std::string("\x80") : Utf8({&u, 1});
         return s;
       }},
      // A cut sequence, a surrogate and a byte no UTF-8 has, in place of CSI and the euro.
      {"invalid sequences",
       [](std::u16string_view t) {
         std::string s;
         for (char16_t u : t)
           s += u == u'\u009B'   ? std::string("\xC3(")
                : u == u'\u20AC' ? "\xED\xA0\x80\xF8"
                                 : Utf8({&u, 1});
         return s;
       }},
  };
  const std::u16string filters =
      u"Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\r\n"
      u"Filter 2: ON PK Fc " +
      bad + u" Hz Gain 1 dB Q 1\r\n";
  const std::u16string onlyBad = u"Filter 1: ON PK Fc " + bad + u" Hz Gain 1 dB Q 1\n";
  std::u16string rows;
  for (int i = 1; i <= 12; ++i)
    rows += u"20" + std::u16string(static_cast<size_t>(i), u'0') + u" 70\n";
  const std::u16string measurement = rows + u"30000000000000 " + bad + u"\n";
  const std::u16string textAmongNumbers = rows + bad + u" 70\n";
  for (const Encoding& e : encodings) {
    const files::FilterList some = files::ParseFilterSettings(e.encode(filters));
    ASSERT_FALSE(some.error) << e.name;
    ASSERT_EQ(some.filters.size(), 1u) << e.name;
    EXPECT_DOUBLE_EQ(some.filters[0].frequency, 63) << e.name;
    ASSERT_EQ(some.warnings.size(), 1u) << e.name;
    EXPECT_EQ(ControlIn(Messages(some)), "") << e.name << ": " << Messages(some);

    const files::FilterList none = files::ParseFilterSettings(e.encode(onlyBad));
    ASSERT_TRUE(none.error) << e.name;
    EXPECT_EQ(none.error->line, 1) << e.name;
    EXPECT_EQ(ControlIn(Messages(none)), "") << e.name << ": " << Messages(none);

    for (const std::u16string& file : {measurement, textAmongNumbers}) {
      const files::CurveRead read = files::ParseMeasurement(e.encode(file));
      ASSERT_TRUE(read.error) << e.name;
      EXPECT_EQ(read.error->line, 13) << e.name;
      const std::string message = params::Render(read.error->message);
      EXPECT_EQ(ControlIn(message), "") << e.name << ": " << message;
    }
    // The rows before the bad one are read in every encoding.
    const files::CurveRead good = files::ParseMeasurement(e.encode(rows));
    ASSERT_TRUE(good.Ok()) << e.name << ": " << params::Render(good.error->message);
    EXPECT_EQ(good.curve.hz.size(), 12u) << e.name;
  }
}

size_t CodePoints(const std::string& text) {
  size_t n = 0;
  for (char c : text)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// A line of 900 kB in each reader: the message holds 80 characters of it and "…".
TEST(TextDecoding, MessagesCarryAShortPieceOfALongLine) {
  const std::string digits(900'000, '1');
  const std::string zeros(900'000, '0');
  const std::string word(900'000, 'a');
  std::string rows;
  for (int i = 1; i <= 12; ++i)
    rows += std::to_string(100 * i) + " 70\n";
  struct Case {
    const char* name;
    std::string text;
    bool measurement;
  } const cases[] = {
      {"a frequency of 900 000 digits", "Filter 1: ON PK Fc " + digits + " Hz Gain 1 dB Q 1\n",
       false},
      {"a tiny frequency", "Filter 1: ON PK Fc 0." + zeros + "1 Hz Gain 1 dB Q 1\n", false},
      {"an unknown parameter", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1 " + word + "\n", false},
      {"a long channel name",
       "Channel: " + word +
           "\nFilter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\nChannel: R\n"
           "Filter 2: ON PK Fc 200 Hz Gain 1 dB Q 1\n",
       false},
      {"a level of 900 000 digits", rows + "1300 " + digits + "\n", true},
      {"a level that is not a number", rows + "1300 7" + word + "\n", true},
      {"text among the numbers", rows + word + " 70\n", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    if (c.measurement) {
      const files::CurveRead read = files::ParseMeasurement(c.text);
      ASSERT_TRUE(read.error) << c.name;
      messages.push_back(params::Render(read.error->message));
    } else {
      const files::FilterList list = files::ParseFilterSettings(c.text);
      if (list.error) {
        messages.push_back(params::Render(list.error->message));
        messages.push_back(list.error->text);
      }
      for (const params::Text& w : list.warnings)
        messages.push_back(params::Render(w));
    }
    ASSERT_FALSE(messages.empty()) << c.name;
    bool cut = false;
    for (const std::string& m : messages) {
      // The message's own words, a line number and 80 characters of the file.
      EXPECT_LE(CodePoints(m), 160u) << c.name << ": " << m;
      EXPECT_EQ(ControlIn(m), "") << c.name;
      cut |= m.find("\xE2\x80\xA6") != std::string::npos;
    }
    EXPECT_TRUE(cut) << c.name;
  }
  const std::string exact(files::kShownCharacters, 'x');
  EXPECT_EQ(files::Shown(exact), exact);
  EXPECT_EQ(files::Shown(exact + "\xE4\xB8\xAD"), exact + "\xE2\x80\xA6");
}

TEST(TextDecoding, ShownTextHasNoControlCharacters) {
  EXPECT_EQ(files::Shown("a\tb\x1B[1m\xC2\x9B\x7F\xFF"),
            "a b\xEF\xBF\xBD[1m\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
