/*
 * Drives the CSV translation table through parsing, language choice, fallback lookups and error
 * reporting. Most tests hand text to LoadTableText and read it back with Get, which tries the
 * current language, then English, then returns the key itself. Malformed tables must raise a
 * ContentError that locates the fault by row and column. Two seeded random tests widen the
 * coverage, one with well-formed quoted tables and one with arbitrary bytes, and the last test
 * loads the real content by resource name.
 */
#include "engine/Localization.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr const char* kHeader = "key,English,Russian\n";

class LocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.log.echoToStderr = false;
        logSub = engine.log.logMessageReceived.Subscribe(
            [this](const std::string& m, const std::string&, LogType t) {
                if (t == LogType::Warning) warnings.push_back(m);
            });
    }
    Localization& loc() { return engine.Module<Localization>(); }

    // Members are destroyed in reverse order, so the subscription goes before the warnings vector
    // its callback writes to, and the scope before its engine. Keep this order.
    Engine engine;
    Engine::Scope scope{engine};
    std::vector<std::string> warnings;
    Subscription logSub;
};

TEST_F(LocalizationTest, QuotedFieldsAndLineEndings) {
    struct Case {
        std::string csv;
        const char* language;
        const char* key;
        const char* text;
    };
    const std::string h = kHeader;
    // Inside quotes a doubled quote stands for one, so four in a row are a cell holding a single
    // quote. A CRLF inside a quoted cell is read as a plain newline, spaces around a cell are
    // kept, and blank lines are skipped.
    const Case cases[] = {
        {h + "k,hello,привет\n", "Russian", "k", "привет"},
        {h + "k,\"a, b\",x\n", "English", "k", "a, b"},
        {h + "k,\"say \"\"hi\"\"\",x\n", "English", "k", "say \"hi\""},
        {h + "k,\"\"\"\",x\n", "English", "k", "\""},
        {h + "k,\"one\ntwo\",x\n", "English", "k", "one\ntwo"},
        {"key,English,Russian\r\nk,\"one\r\ntwo\",x\r\nm,v,y\r\n", "English", "k", "one\ntwo"},
        {"key,English,Russian\r\nk,\"one\r\ntwo\",x\r\nm,v,y\r\n", "Russian", "m", "y"},
        {h + "k,\"a,\n\"\"b\"\"\",x\nnext,v,y\n", "Russian", "next", "y"},
        {h + "\"k\",v,x\n", "English", "k", "v"},
        {h + "k,v,\"x\"", "Russian", "k", "x"},  // no line break at the end
        {h + "k, v ,x\n", "English", "k", " v "},
        {h + "\nk,v,x\n\n\n", "English", "k", "v"},
        {h + "k,v,\"\"\n", "Russian", "k", "v"},  // an empty quoted cell falls back
    };
    for (const Case& c : cases) {
        // A fresh engine per case keeps the table and language of one case from reaching the next.
        Engine e;
        Engine::Scope s(e);
        e.log.echoToStderr = false;
        auto& l = e.Module<Localization>();
        l.LoadTableText(c.csv, "Localization.csv");
        ASSERT_TRUE(l.SetLanguage(c.language)) << c.csv;
        EXPECT_EQ(l.Get(c.key), c.text) << c.csv;
        EXPECT_EQ(l.Languages(), (std::vector<std::string>{"English", "Russian"})) << c.csv;
    }
}

TEST_F(LocalizationTest, ByteOrderMarkIsSkipped) {
    // The mark sits in front of a quoted header cell. If it were taken as cell text, the quote
    // after it would count as a quote inside an unquoted field.
    loc().LoadTableText("\xEF\xBB\xBF\"key\",English,Russian\n\"k\",v,x\n", "Localization.csv");
    EXPECT_EQ(loc().Get("k"), "v");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(LocalizationTest, LanguageSwitchingAndNewTables) {
    int changes = 0;
    Subscription sub = loc().languageChanged.Subscribe([&] { ++changes; });
    EXPECT_EQ(loc().CurrentLanguage(), "");
    EXPECT_FALSE(loc().SetLanguage("English")) << "no table yet";

    // Russian comes first here so that neither the starting language nor the fallback can pass by
    // simply taking the first column.
    loc().LoadTableText("key,Russian,English\nk,ру,en\nx,,only en\n", "a.csv");
    EXPECT_EQ(loc().CurrentLanguage(), "English") << "English first, whatever its column";
    EXPECT_EQ(loc().Get("k"), "en");
    EXPECT_TRUE(loc().SetLanguage("Russian"));
    EXPECT_EQ(loc().Get("k"), "ру");
    EXPECT_EQ(loc().Get("x"), "only en") << "the fallback is English, not the first column";
    EXPECT_FALSE(loc().SetLanguage("German"));
    EXPECT_EQ(loc().CurrentLanguage(), "Russian");
    EXPECT_TRUE(loc().SetLanguage("Russian"));
    EXPECT_EQ(changes, 2) << "load, switch; a failed or same-language switch is no change";

    loc().LoadTableText("key,English,Russian\nk,new,новый\n", "b.csv");
    EXPECT_EQ(loc().CurrentLanguage(), "Russian") << "a new table keeps the language";
    EXPECT_EQ(loc().Get("k"), "новый");
    // This table has neither the current Russian nor English, which leaves its first column as the
    // choice.
    loc().LoadTableText("key,Deutsch,Français\nk,de,fr\n", "c.csv");
    EXPECT_EQ(loc().CurrentLanguage(), "Deutsch") << "without English, the first column";
}

TEST_F(LocalizationTest, MissingKeysAndTranslationsWarnOnce) {
    EXPECT_EQ(loc().Get("loading"), "loading") << "no table: the key itself";
    loc().LoadTableText(std::string(kHeader) + "both,Both,Оба\nen_only,English only,\nnone,,\n",
                        "Localization.csv");
    // Discards whatever the lookup without a table logged, so the count below covers just the
    // Russian lookups.
    warnings.clear();
    loc().SetLanguage("Russian");
    // The second pass repeats the same lookups and must add no warnings: three keys fall short in
    // Russian, so three warnings remain after eight calls.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loc().Get("both"), "Оба");
        EXPECT_EQ(loc().Get("en_only"), "English only");
        EXPECT_EQ(loc().Get("none"), "none");
        EXPECT_EQ(loc().Get("absent_key"), "absent_key");
    }
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("en_only"), std::string::npos);
    EXPECT_NE(warnings[2].find("absent_key"), std::string::npos);
}

TEST_F(LocalizationTest, BadTablesNameRowAndColumn) {
    struct Case {
        std::string csv;
        int row, column;  // 0: no column
        const char* problem;
    };
    const std::string h = kHeader;
    // Rows count physical lines from 1, so a quoted cell with a line break pushes later rows down
    // by one. An unclosed quote is reported where it opened, not where the text ran out. With the
    // wrong number of fields, the column is the first missing or first extra one: 2 of 3 gives
    // column 3, 4 of 3 gives column 4.
    const Case cases[] = {
        {h + "k,\"open,x\n", 2, 2, "never closed"},
        {h + "a,b,c\nk,\"open\nstill open,x\n", 3, 2, "never closed"},
        {h + "a,b,c\nk,v\n", 3, 3, "2 fields"},
        {h + "k,v,x,y\n", 2, 4, "4 fields"},
        {"key,English,Russian\r\nk,v\r\n", 2, 3, "2 fields"},
        {h + "a,\"one\ntwo\",x\nb,v\n", 4, 3, "2 fields"},  // rows are lines of the file
        {h + "k,\"v\"x,y\n", 2, 2, "after a closing quote"},
        {h + "k,v\"x,y\n", 2, 2, "quote inside an unquoted field"},
        {h + ",v,x\n", 2, 1, "key is empty"},
        {h + "k,v,x\nm,v,x\nk,w,y\n", 4, 1, "already on row 2"},
        {"key,English,English\n", 1, 3, "repeats"},
        {"key,English,\n", 1, 3, "no name"},
        {"key\nk\n", 1, 2, "at least one language"},
        {"", 1, 0, "empty"},
        {"\n\n", 1, 0, "empty"},
        {h + "k,\xFF\xFE,x\n", 2, 2, "UTF-8"},
        {h + "k,ok,\xD0\n", 2, 3, "UTF-8"},         // cut short
        {h + "k,\xC0\xAF,x\n", 2, 2, "UTF-8"},      // overlong
        {h + "k,\xED\xA0\x80,x\n", 2, 2, "UTF-8"},  // a surrogate
    };
    // Loaded first so the lookup after the loop can prove that none of the failed loads replaced
    // it.
    loc().LoadTableText(h + "keep,Kept,Оставлено\n", "Localization.csv");
    for (const Case& c : cases) {
        try {
            loc().LoadTableText(c.csv, "Localization.csv");
            ADD_FAILURE() << "accepted: " << c.csv;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "Localization.csv");
            EXPECT_EQ(e.object, "row " + std::to_string(c.row)) << c.csv;
            EXPECT_EQ(e.field, c.column ? "column " + std::to_string(c.column) : "") << c.csv;
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Localization.csv"), std::string::npos);
        }
    }
    EXPECT_EQ(loc().Get("keep"), "Kept") << "a rejected table leaves the old one";
}

// Cells drawn from the characters that need quoting, written the way a spreadsheet writes them.
TEST_F(LocalizationTest, RandomTablesSurviveQuotingRoundTrip) {
    std::mt19937 rng(7);
    // There is no carriage return here, because a CRLF inside quotes loads as a newline and the
    // cell wouldn't compare equal.
    const std::string alphabet[] = {"a", ",", "\"", "\n", " ", "ж", "\"\""};
    auto cell = [&] {
        std::string c;
        for (int n = int(rng() % 5); n > 0; --n) c += alphabet[rng() % std::size(alphabet)];
        return c;
    };
    // Quotes a cell when it holds a comma, quote or newline, doubling the quotes inside: a"b
    // becomes "a""b".
    auto encode = [](const std::string& c) {
        if (c.find_first_of(",\"\n") == std::string::npos) return c;
        std::string q = "\"";
        for (char ch : c) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return q + "\"";
    };
    for (int table = 0; table < 50; ++table) {
        // Odd tables have a byte order mark and CRLF line ends, even ones have neither.
        std::string csv = table % 2 ? "\xEF\xBB\xBFkey,English,Russian\r\n" : kHeader;
        std::vector<std::array<std::string, 3>> rows;
        for (int r = 0; r < 20; ++r) {
            // The row number keeps keys non-empty and distinct, since the random part that follows
            // it contains no digits. The loader would reject a repeated or empty key.
            rows.push_back({"k" + std::to_string(r) + cell(), cell(), cell()});
            for (int c = 0; c < 3; ++c) csv += (c ? "," : "") + encode(rows.back()[c]);
            csv += table % 2 ? "\r\n" : "\n";
        }
        loc().LoadTableText(csv, "Localization.csv");
        loc().SetLanguage("Russian");
        for (const auto& [key, en, ru] : rows)
            EXPECT_EQ(loc().Get(key), !ru.empty() ? ru : !en.empty() ? en : key) << csv;
    }
}

// Loading or throwing a ContentError with a row are the two accepted outcomes; an exception of
// another type escapes the loop and fails the test.
TEST_F(LocalizationTest, ArbitraryBytesLoadOrFailCleanly) {
    std::mt19937 rng(11);
    // The high bytes can combine into a whole letter or a byte order mark, or fall apart into
    // broken UTF-8, so both kinds of text turn up.
    const char alphabet[] = {',', '"', '\n', '\r', 'a', '\xD0', '\xB6', '\xEF', '\xBB', '\xBF'};
    int loaded = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 3 ? kHeader : "";
        for (int n = int(rng() % 24); n > 0; --n) text += alphabet[rng() % std::size(alphabet)];
        try {
            loc().LoadTableText(text, "fuzz.csv");
            ++loaded;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "fuzz.csv");
            EXPECT_EQ(e.object.rfind("row ", 0), 0u) << e.what();
        }
    }
    EXPECT_GT(loaded, 0);
}

TEST(LocalizationContent, ShippedTableLoadsByResourceName) {
    EngineConfig config;
    config.contentDir = RR_TEST_CONTENT_DIR;
    Engine e(config);
    Engine::Scope s(e);
    e.log.echoToStderr = false;
    int warnings = 0;
    // Counts everything above a plain log message, so errors would also break the zero expected
    // below.
    Subscription sub = e.log.logMessageReceived.Subscribe(
        [&](const std::string&, const std::string&, LogType t) { warnings += t != LogType::Log; });
    auto& loc = e.Module<Localization>();
    loc.LoadTable("Localization");
    EXPECT_EQ(loc.Languages(), (std::vector<std::string>{"English", "Russian"}));
    EXPECT_EQ(loc.Get("loading"), "Loading");
    ASSERT_TRUE(loc.SetLanguage("Russian"));
    EXPECT_EQ(loc.Get("loading"), "Загрузка");
    for (const char* key : {"barracks", "tower", "level", "lvl", "day", "hour", "min", "sec"})
        EXPECT_TRUE(loc.HasKey(key)) << key;
    EXPECT_EQ(warnings, 0);

    // The first engine is already on Russian by now, so reading English here shows that the
    // language isn't shared between engines.
    Engine other(config);
    auto& otherLoc = other.Module<Localization>();
    otherLoc.LoadTable("Localization");
    EXPECT_EQ(otherLoc.Get("loading"), "Loading") << "each engine has its own language";

    // The name is given without an extension and reported with ".csv". Afterwards the first engine
    // must still answer in Russian from its old table.
    try {
        loc.LoadTable("Missing");
        ADD_FAILURE() << "a missing table loaded";
    } catch (const ContentError& err) {
        EXPECT_EQ(err.file, "Missing.csv");
    }
    EXPECT_EQ(loc.Get("loading"), "Загрузка");
}

}  // namespace
