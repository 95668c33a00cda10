// The batch program's option table: getopt_long's spellings (starts of long options, -j4, --),
// and --help, the man page, the README and the manual listing the same options.
#include <gtest/gtest.h>
#include <set>

#include "../TestSupport.h"
#include "BatchOptions.h"

using namespace quavio::test;

namespace {

struct Parsed {
    BatchParse outcome;
    CBatchCall call;
    std::string error;
};

Parsed Parse(std::vector<std::string> args) {
    // The program name takes the place of argv[0], where option parsing does not look. It goes in
    // before the pointers are collected, because inserting moves the strings.
    args.insert(args.begin(), "quavio-batch");
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which is a copy owned by this function, so the
    // parser may work on them without touching the caller's list.
    for (std::string& a : args)
        argv.push_back(a.data());
    Parsed p;
    p.outcome = ParseBatchOptions(static_cast<int>(argv.size()), argv.data(), p.call, p.error);
    return p;
}

TEST(BatchOptionsTest, SpellingsOfGetoptLongSetWhatTheFullOptionSets) {
    struct Case {
        std::vector<std::string> args;
        int column, jobs;
        bool quiet;
        std::vector<std::string> inputs;
    };
    // Options count even after an input, as in IN -j4 B. In -qj7 the q takes no value, so j
    // follows in the same word and takes 7. A lone - is an input, and after -- everything is one,
    // even -q and --column. Columns and jobs that are not given stay at 1.
    const Case cases[] = {
        {{"--colu", "2", "IN"}, 2, 1, false, {"IN"}},
        {{"--col=3", "IN"}, 3, 1, false, {"IN"}},
        {{"IN", "-j4", "B"}, 1, 4, false, {"IN", "B"}},
        {{"-j", "5", "IN", "B"}, 1, 5, false, {"IN", "B"}},
        {{"--jo=6", "IN", "B"}, 1, 6, false, {"IN", "B"}},
        {{"-qj7", "IN", "B"}, 1, 7, true, {"IN", "B"}},
        {{"--qu", "-", "--", "-q", "--column"}, 1, 1, true, {"-", "-q", "--column"}},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        const std::string what = c.args.front() + " " + c.args.back();
        // Stops the test on a refused call, whose settings would say nothing about the spelling.
        ASSERT_EQ(p.outcome, BatchParse::Run) << what << ": " << p.error;
        EXPECT_EQ(p.call.m_settings.m_nRetu, c.column) << what;
        EXPECT_EQ(p.call.m_nJobs, c.jobs) << what;
        EXPECT_EQ(p.call.m_bQuiet, c.quiet) << what;
        EXPECT_EQ(p.call.m_inputs, c.inputs) << what;
    }
    EXPECT_EQ(Parse({"--hel", "IN"}).outcome, BatchParse::Help);
    EXPECT_EQ(Parse({"--vers"}).outcome, BatchParse::Version);
    // The array counts from 0: columns 1 and 3 are indexes 0 and 2, so index 1, column 2, must be
    // off.
    EXPECT_EQ(Parse({"--ziko-c", "1,3", "IN"}).call.m_settings.m_bZikoColumns[1], false);
}

TEST(BatchOptionsTest, WrongSpellingsAreRefusedWithTheFullOptionsName) {
    // A start that fits several options is refused with all of them listed, yet --ifft is accepted
    // as the option itself although --ifft-out begins the same way. Messages give the long name in
    // full, so --job 0 is reported as --jobs, while -j0 keeps -j. A lone - after --column is taken
    // as its value and then refused as a number.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--cu", "3", "IN"}, "option --cu is ambiguous; possibilities: --cut-low --cut-high"},
        {{"--he", "IN"}, "option --he is ambiguous; possibilities: --header --help"},
        {{"--fast", "IN"}, "unknown option --fast"},
        {{"-x", "IN"}, "unknown option -x"},
        {{"-qx", "IN"}, "unknown option -x"},
        {{"--ifft=1", "IN"}, "option --ifft takes no value"},
        {{"--hea=", "IN"}, "option --header takes no value"},
        {{"--iff", "IN"},
         "option --iff is ambiguous; possibilities: --ifft --ifft-out --ifft-columns"},
        {{"IN", "--thr"}, "option --threads needs a value"},
        {{"IN", "-j"}, "option -j needs a value"},
        {{"--col", "0", "IN"}, "--column needs a whole number of at least 1, not '0'"},
        {{"-j0", "IN"}, "-j needs a whole number of at least 1, not '0'"},
        {{"--job", "0", "IN"}, "--jobs needs a whole number of at least 1, not '0'"},
        {{"--fft-col=12", "IN"},
         "--fft-columns needs column numbers from 1 to 11 separated by commas, not '12'"},
        {{"--column", "-", "IN"}, "--column needs a whole number of at least 1, not '-'"},
        {{"--cut-h", "nan", "IN"}, "--cut-high needs a finite number, not 'nan'"},
    };
    for (const auto& [args, message] : cases) {
        const Parsed p = Parse(args);
        EXPECT_EQ(p.outcome, BatchParse::Error) << args.front();
        EXPECT_EQ(p.error, message) << args.front();
    }
}

// The option names in text ("-j", "--fft-out": a dash or two, a letter, letters and dashes),
// each at the start of text or right after one of the characters of after.
std::vector<std::string> OptionsIn(const std::string& text, const std::string& after) {
    // Only small ASCII letters count, so a name ends at a blank, a comma, an equals sign or a
    // digit.
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A dash inside a word, as in "read-only", starts no option unless the character before it
        // is listed in after.
        if (text[i] != '-' || (i > 0 && after.find(text[i - 1]) == std::string::npos))
            continue;
        std::size_t k = i + 1;
        if (k < text.size() && text[k] == '-')
            ++k;
        // Skips a bare dash, a bare --, and negative numbers such as -1.
        if (k >= text.size() || !lower(text[k]))
            continue;
        while (k < text.size() && (lower(text[k]) || text[k] == '-'))
            ++k;
        names.push_back(text.substr(i, k - i));
        // The loop's own ++i then goes on at k, the first character behind the name, so the dashes
        // inside --fft-out are not looked at again.
        i = k - 1;
    }
    return names;
}

// text with every from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains from cannot be
    // replaced again. An empty from would match without end.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The options a listing names: its lines that start with an option at the given indent, each
// name up to the listing's two spaces before the help ("-j N, --jobs N  run ...").
std::set<std::string> ListedOptions(const std::string& text, const std::string& first,
                                    const std::string& last, std::size_t indent) {
    const std::size_t begin = text.find(first);
    EXPECT_NE(begin, std::string::npos) << first;
    // The search for the end starts behind the opening text. When last is not found, the listing
    // runs to the end of the text.
    const std::size_t end = text.find(last, begin + first.size());
    std::istringstream lines(text.substr(begin, end - begin));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        // The length test comes first and keeps line[indent] in range. Continuation lines of the
        // help are indented deeper, so they have a blank where the dash is expected and are
        // skipped.
        if (line.size() <= indent || line.compare(0, indent, std::string(indent, ' ')) != 0 ||
            line[indent] != '-')
            continue;
        // The search starts at indent because the indent itself holds two blanks. For "  -j N,
        // --jobs N  run" it finds position 16, and 16 - 2 = 14 characters make the label "-j N,
        // --jobs N".
        const std::string label = line.substr(indent, line.find("  ", indent) - indent);
        // Names open the label or follow ", " ("-j N, --jobs N").
        for (const std::string& name : OptionsIn(label, " "))
            if (label.rfind(name, 0) == 0 || label.find(", " + name) != std::string::npos)
                names.insert(name);
    }
    return names;
}

// The options the man page's section of options tags (".TP" and the line after it); section is
// its heading line (".SH OPTIONS").
std::set<std::string> ManPageOptions(const std::string& page, const std::string& section) {
    const std::size_t begin = page.find(section);
    EXPECT_NE(begin, std::string::npos);
    // Starting at begin + 1 passes over the heading's own .SH, so the section ends at the next
    // heading.
    std::istringstream lines(page.substr(begin, page.find(".SH", begin + 1) - begin));
    std::set<std::string> names;
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (tag) {
            // The page writes dashes as \- and wraps names in font changes. Each font change
            // becomes a blank, which OptionsIn accepts before a name: \fB\-j\fR turns into " -j ".
            line = Replaced(line, "\\-", "-");
            for (const char* font : {"\\fR", "\\fB", "\\fI", "\\fP"})
                line = Replaced(line, font, " ");
            for (const std::string& name : OptionsIn(line, " \""))
                names.insert(name);
        }
        // Set last, so that it applies to the following line and to that one only.
        tag = line == ".TP";
    }
    return names;
}

TEST(BatchOptionsTest, HelpManPageReadmeAndManualListTheOptionsOfTheTable) {
    const std::vector<std::string> table = BatchOptionNames();
    // A set drops repeats, so a smaller size than the table's means that a name occurs twice.
    const std::set<std::string> names(table.begin(), table.end());
    EXPECT_EQ(names.size(), table.size()) << "an option spelled twice";
    // Known names guard against a table that is empty or cut short, which would otherwise agree
    // with equally empty listings.
    EXPECT_TRUE(names.count("--column") && names.count("-j") && names.count("--help"));
    const std::string source = QUAVIO_SOURCE_DIR;
    // The usage text depends on the language in force, so the listing is checked in both. The
    // heading "options (" and the indent of 2 must stay the same in each.
    for (Language language : {Language::Japanese, Language::English}) {
        ScopedLanguage shown(language);
        EXPECT_EQ(ListedOptions(BatchUsage(), "\noptions (", "\n\n", 2), names) << "--help";
    }
    const std::pair<const char*, const char*> pages[] = {
        {"/dist/man/quavio-batch.1.in", ".SH OPTIONS"},
        {"/dist/man/ja/quavio-batch.1.in", ".SH オプション"}};
    // Comparing whole sets fails both ways: for an option the page leaves out and for one it lists
    // that the table does not have.
    for (const auto& [page, section] : pages)
        EXPECT_EQ(ManPageOptions(ReadFile(source + page), section), names) << page;
    // The README shows the usage as a block indented by four blanks, so its options stand at 4 + 2
    // = 6.
    EXPECT_EQ(
        ListedOptions(ReadFile(source + "/README.md"), "    quavio-batch [options]", "\n\n", 6),
        names)
        << "README.md";
    // Here the listing ends with its pre element, not at the first empty line.
    for (const char* manual : {"/docs/manual/en/index.html", "/docs/manual/ja/index.html"})
        EXPECT_EQ(
            ListedOptions(ReadFile(source + manual), "<pre>quavio-batch [options]", "</pre>", 2),
            names)
            << manual;
}

} // namespace
