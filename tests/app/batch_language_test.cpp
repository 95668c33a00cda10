// The batch program's texts in each language as a user's locale chooses them: its status texts,
// outcomes, --header labels and --help, end to end, English under every locale that does not
// name Japanese (all of it plain ASCII there), the specified Japanese under those that do.
#include <gtest/gtest.h>

#include "../RunHarness.h"

using namespace quavio::test;

namespace {

// The locale variables of the rule ("" leaves one unset) for a program started by a test.
struct Locale {
    const char *language, *lcAll, *lcMessages, *lang;
};

std::function<void()> InLocale(const Locale& l) {
    return [l] {
        const std::pair<const char*, const char*> vars[] = {{"LANGUAGE", l.language},
                                                            {"LC_ALL", l.lcAll},
                                                            {"LC_MESSAGES", l.lcMessages},
                                                            {"LANG", l.lang}};
        for (const auto& [name, value] : vars)
            *value ? setenv(name, value, 1) : unsetenv(name);
    };
}

std::string Described(const Locale& l) {
    return std::string("LANGUAGE=") + l.language + " LC_ALL=" + l.lcAll +
           " LC_MESSAGES=" + l.lcMessages + " LANG=" + l.lang;
}

// What a user sees of a run with both optional stages, of a failed one and of --help.
struct Seen {
    std::vector<std::string> complete; // the status texts of a complete run
    std::string header;                // its spectrum table's header line
    std::string missing;               // the outcome of a missing input
    int missingCode = -1;
    std::string help;
};

Seen SeenUnder(const Locale& l, const fs::path& dir) {
    const fs::path input = dir / "wave.txt";
    WriteColumn(input, Tone(64, 1.0, 1.0, 5, 0.3, 20));
    Seen seen;
    std::string err;
    const fs::path fft = dir / "wave_FFT.d";
    SpawnBatchExe({"--hz", "64", "--ifft", "--ziko", "--header", "--fft-columns", "1,8",
                   "--fft-out", fft.string(), "--ifft-out", (dir / "i.d").string(), "--ziko-out",
                   (dir / "z.d").string(), input.string()},
                  &err, 0, {}, InLocale(l));
    seen.complete = Lines(err);
    seen.header = Lines(ReadFile(fft)).at(0);
    const int status = SpawnBatchExe({(dir / "none.txt").string()}, &err, 0, {}, InLocale(l));
    seen.missingCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    seen.missing = Lines(err).size() > 1 ? Lines(err)[1] : "";
    const fs::path help = dir / "help.txt";
    SpawnBatchExe({"--help"}, nullptr, 0, {}, [&] {
        InLocale(l)();
        const int fd = ::open(help.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
    });
    seen.help = ReadFile(help);
    return seen;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// What a user sees in one language.
struct Expected {
    std::vector<std::string> complete;
    std::string header, missing, helpLine;
    bool ascii; // --help in plain ASCII, nothing of the Japanese texts left over
};

void ExpectSeen(const Locale& l, const Expected& e) {
    SCOPED_TRACE(Described(l));
    TempDir dir;
    const Seen seen = SeenUnder(l, dir.path());
    EXPECT_EQ(seen.complete, e.complete);
    EXPECT_EQ(seen.header, e.header);
    EXPECT_EQ(seen.missing, e.missing);
    EXPECT_EQ(seen.missingCode, 3);
    EXPECT_NE(seen.help.find(e.helpLine), std::string::npos) << seen.help;
    if (e.ascii) {
        EXPECT_TRUE(IsAscii(seen.help)) << seen.help;
    }
}

TEST(BatchLanguageTest, EnglishUnderEveryLocaleThatDoesNotNameJapanese) {
    const Expected english = {{"Counting the lines", "Reading the data", "Computing the mean",
                               "Computing the FFT", "Writing the FFT table",
                               "Cutting the frequency band", "Computing the IFFT",
                               "Writing the IFFT table", "Computing the autocorrelation",
                               "Writing the autocorrelation table", "Finished"},
                              "# 1.Line no.\t8.Amplitude",
                              "The input data file cannot be opened",
                              "\n   3  The input data file cannot be opened\n",
                              true};
    const Locale locales[] = {
        {"", "", "", "C.UTF-8"},
        {"", "", "", "C"},
        {"", "", "", "POSIX"},
        {"", "", "", "en_US.UTF-8"},
        {"", "", "", "de_DE.UTF-8"},
        {"", "", "", ""},
        {"", "C.UTF-8", "", "ja_JP.UTF-8"},
        {"en:ja", "", "", "ja_JP.UTF-8"},
        {"", "", "en_US.UTF-8", "ja_JP.UTF-8"},
    };
    for (const Locale& l : locales)
        ExpectSeen(l, english);
}

TEST(BatchLanguageTest, TheSpecifiedJapaneseUnderEveryLocaleThatNamesJapanese) {
    const Expected japanese = {kCompleteRun, "# 1.行番号\t8.振幅", "ファイルが開きません",
                               "\n   3  ファイルが開きません\n", false};
    // Whether or not the locale is generated, and whatever the C library makes of LANGUAGE.
    const Locale locales[] = {
        {"", "", "", "ja_JP.UTF-8"},      {"", "ja_JP.UTF-8", "", "C.UTF-8"},
        {"", "", "ja_JP.eucJP", "C"},     {"ja", "C", "", ""},
        {"ja:en", "", "", "de_DE.UTF-8"},
    };
    for (const Locale& l : locales)
        ExpectSeen(l, japanese);
}

} // namespace
